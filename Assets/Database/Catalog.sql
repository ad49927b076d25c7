-- The part catalog shipped in "Stavrin19.db": every part a player can own, draw from a chest or meet
-- on a rival, with its base numbers (what a part shows at level 1; each level adds 10 %).
--
-- Rules the back end relies on (the catalog check in the tests names the one a change breaks):
--   - every kind has a part with rank_requirement 1: new players and rank-1 rivals get one of each;
--   - every armor and arm a rank-1 player can get is common: the first wooden chest holds one common
--     card of the player's own armor and arm;
--   - every kind has parts of every rarity a chest can hold (common pilots are never drawn);
--   - every arm has an attack set "Down" (light chain) and "Up" (heavy chain);
--   - every attack is named by a fighter action with a move timeline: the arm's own attack and a
--     cannon's attack by a timeline shared by all weapons, a set's attacks by the arm weapon's own
--     timeline or a shared one;
--   - the tutorial rival's parts exist: PilotMonkey, SpikeArmor, SpikeLeg, ShieldRefrigerator,
--     SpikeArmAxe (an axe) and CannonFish;
--   - a part's name is its localization key and the name of its model and thumbnail: every name is
--     listed once in PartNames.txt.
-- Rarities are "common", "rare", "epic", "legend"; arm kinds "fist", "axe", "chain"; chances are
-- fractions (0.05 is 5 %).

BEGIN;

INSERT INTO attacks (id, name) VALUES
    (1, 'Attack1'),
    (2, 'Attack2'),
    (3, 'Attack3'),
    (4, 'HeavyAttack1'),
    (5, 'HeavyAttack2'),
    (6, 'HeavyAttack3'),
    (7, 'Grab'),
    (8, 'RocketAttack'),
    (9, 'GrenadeAttack');

INSERT INTO attack_sets (id, name) VALUES
    (1, 'Down'),
    (2, 'Up');

INSERT INTO attack_set_has_attacks (attack_set_id, attack_id) VALUES
    (1, 1), (1, 2), (1, 3),
    (2, 4), (2, 5), (2, 6);

INSERT INTO pilots (id, name, rarity, rank_requirement, defense) VALUES
    ( 1, 'PilotMonkey',  'common',  1, 2.0),
    ( 2, 'PilotBadger',  'common',  1, 2.1),
    ( 3, 'PilotGecko',   'common',  3, 2.2),
    ( 4, 'PilotFox',     'rare',    2, 2.6),
    ( 5, 'PilotOwl',     'rare',    4, 2.7),
    ( 6, 'PilotLynx',    'rare',    6, 2.8),
    ( 7, 'PilotBear',    'epic',    3, 3.4),
    ( 8, 'PilotShark',   'epic',    7, 3.6),
    ( 9, 'PilotDragon',  'legend',  4, 4.4),
    (10, 'PilotPhoenix', 'legend', 10, 4.8);

INSERT INTO armors (id, name, rarity, rank_requirement, defense) VALUES
    ( 1, 'SpikeArmor', 'common',  1, 2.0),
    ( 2, 'RustArmor',  'common',  1, 2.1),
    ( 3, 'BrassArmor', 'common',  3, 2.2),
    ( 4, 'StormArmor', 'rare',    2, 2.6),
    ( 5, 'FrostArmor', 'rare',    4, 2.7),
    ( 6, 'EmberArmor', 'rare',    6, 2.8),
    ( 7, 'VoidArmor',  'epic',    3, 3.4),
    ( 8, 'TitanArmor', 'epic',    7, 3.6),
    ( 9, 'CrownArmor', 'legend',  4, 4.4),
    (10, 'StarArmor',  'legend', 10, 4.8);

INSERT INTO legs (id, name, rarity, rank_requirement, defense) VALUES
    ( 1, 'SpikeLeg', 'common',  1, 2.0),
    ( 2, 'RustLeg',  'common',  1, 2.1),
    ( 3, 'BrassLeg', 'common',  3, 2.2),
    ( 4, 'StormLeg', 'rare',    2, 2.6),
    ( 5, 'FrostLeg', 'rare',    4, 2.7),
    ( 6, 'EmberLeg', 'rare',    6, 2.8),
    ( 7, 'VoidLeg',  'epic',    3, 3.4),
    ( 8, 'TitanLeg', 'epic',    7, 3.6),
    ( 9, 'CrownLeg', 'legend',  4, 4.4),
    (10, 'StarLeg',  'legend', 10, 4.8);

INSERT INTO shields (id, name, rarity, rank_requirement, defense) VALUES
    ( 1, 'ShieldRefrigerator', 'common',  1, 2.0),
    ( 2, 'ShieldDoor',         'common',  1, 2.1),
    ( 3, 'ShieldHubcap',       'common',  3, 2.2),
    ( 4, 'ShieldSign',         'rare',    2, 2.6),
    ( 5, 'ShieldTower',        'rare',    4, 2.7),
    ( 6, 'ShieldMirror',       'rare',    6, 2.8),
    ( 7, 'ShieldVault',        'epic',    3, 3.4),
    ( 8, 'ShieldGate',         'epic',    7, 3.6),
    ( 9, 'ShieldAegis',        'legend',  4, 4.4),
    (10, 'ShieldEclipse',      'legend', 10, 4.8);

-- attack_id 7: the grab.
INSERT INTO arms (id, name, rarity, rank_requirement, damage_multiplier, critical_chance, critical_multiplier,
                  bleed_chance, bleed_multiplier_per_second, bleed_duration, attack_id, kind) VALUES
    ( 1, 'SpikeArmAxe',   'common',  1, 1.00, 0.05, 1.5, 0.00, 0.0, 0, 7, 'axe'),
    ( 2, 'RustArmFist',   'common',  1, 1.00, 0.06, 1.5, 0.00, 0.0, 0, 7, 'fist'),
    ( 3, 'BrassArmChain', 'common',  3, 1.05, 0.05, 1.5, 0.05, 0.5, 3, 7, 'chain'),
    ( 4, 'StormArmFist',  'rare',    2, 1.15, 0.08, 1.6, 0.00, 0.0, 0, 7, 'fist'),
    ( 5, 'FrostArmAxe',   'rare',    4, 1.15, 0.07, 1.6, 0.05, 0.6, 3, 7, 'axe'),
    ( 6, 'EmberArmChain', 'rare',    6, 1.20, 0.08, 1.6, 0.08, 0.8, 3, 7, 'chain'),
    ( 7, 'VoidArmAxe',    'epic',    3, 1.30, 0.10, 1.8, 0.08, 1.0, 4, 7, 'axe'),
    ( 8, 'TitanArmFist',  'epic',    7, 1.35, 0.12, 1.8, 0.05, 0.8, 4, 7, 'fist'),
    ( 9, 'CrownArmChain', 'legend',  4, 1.50, 0.15, 2.0, 0.10, 1.2, 5, 7, 'chain'),
    (10, 'StarArmAxe',    'legend', 10, 1.55, 0.15, 2.0, 0.12, 1.5, 5, 7, 'axe');

-- Every arm fights with the light chain "Down" (set 1) and the heavy chain "Up" (set 2).
INSERT INTO arm_has_attack_sets (arm_id, attack_set_id) VALUES
    ( 1, 1), ( 1, 2),
    ( 2, 1), ( 2, 2),
    ( 3, 1), ( 3, 2),
    ( 4, 1), ( 4, 2),
    ( 5, 1), ( 5, 2),
    ( 6, 1), ( 6, 2),
    ( 7, 1), ( 7, 2),
    ( 8, 1), ( 8, 2),
    ( 9, 1), ( 9, 2),
    (10, 1), (10, 2);

-- attack_id 8: rockets; 9: grenades.
INSERT INTO cannons (id, name, rarity, rank_requirement, damage_multiplier, critical_chance, critical_multiplier,
                     bleed_chance, bleed_multiplier_per_second, bleed_duration, attack_id) VALUES
    ( 1, 'CannonFish',      'common',  1, 1.00, 0.05, 1.5, 0.00, 0.0, 0, 8),
    ( 2, 'CannonFrog',      'common',  1, 1.00, 0.05, 1.5, 0.00, 0.0, 0, 9),
    ( 3, 'CannonCrab',      'common',  3, 1.05, 0.06, 1.5, 0.00, 0.0, 0, 8),
    ( 4, 'CannonEel',       'rare',    2, 1.15, 0.07, 1.6, 0.05, 0.5, 3, 9),
    ( 5, 'CannonOctopus',   'rare',    4, 1.15, 0.08, 1.6, 0.00, 0.0, 0, 8),
    ( 6, 'CannonSquid',     'rare',    6, 1.20, 0.08, 1.6, 0.08, 0.8, 3, 9),
    ( 7, 'CannonMarlin',    'epic',    3, 1.30, 0.10, 1.8, 0.05, 0.8, 4, 8),
    ( 8, 'CannonOrca',      'epic',    7, 1.35, 0.12, 1.8, 0.08, 1.0, 4, 9),
    ( 9, 'CannonKraken',    'legend',  4, 1.50, 0.15, 2.0, 0.10, 1.2, 5, 8),
    (10, 'CannonLeviathan', 'legend', 10, 1.55, 0.15, 2.0, 0.12, 1.5, 5, 9);

COMMIT;
