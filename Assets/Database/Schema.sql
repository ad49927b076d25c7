-- The local back end's database "Stavrin19.db": players, their mechs, parts, chests, battles and shop
-- offers, and the part catalog that ships filled (Catalog.sql). The build runs this file and then the
-- catalog into a new file.
--
-- Indexes on the owner alone keep a user's rows in the order they were made, which the back end reads
-- as their order.
--
-- Every key is AUTOINCREMENT: rows are deleted (a user replaced by a newer row of the same token, a
-- player's chests replaced by a restore) while rows that point at them stay, so an id must never be
-- handed out twice. Dates are UTC text "yyyy-MM-dd HH:mm:ss.fff"; booleans are 0 and 1. A column read
-- without a null test is NOT NULL.

CREATE TABLE users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    token TEXT NOT NULL,
    name TEXT NOT NULL,
    bot_name TEXT,
    score INTEGER NOT NULL,
    gems INTEGER NOT NULL,
    gold INTEGER NOT NULL,
    debug INTEGER NOT NULL,
    play_time INTEGER NOT NULL,
    is_in_tutorial INTEGER NOT NULL,
    created_at TEXT,
    updated_at TEXT,
    bot_difficulty REAL NOT NULL,
    battle_count INTEGER NOT NULL DEFAULT 0,
    battle_won_count INTEGER NOT NULL DEFAULT 0,
    social_id TEXT DEFAULT NULL
);
CREATE INDEX users_by_token ON users (token);
-- A new user replaces the rows of its token, spaces around it left out.
CREATE INDEX users_by_trimmed_token ON users (trim(token));
CREATE INDEX users_by_score ON users (score);

CREATE TABLE mechs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL,
    name TEXT NOT NULL,
    level INTEGER NOT NULL,
    points INTEGER NOT NULL,
    hit_points REAL NOT NULL,
    created_at TEXT,
    updated_at TEXT,
    pilot_id INTEGER DEFAULT NULL,
    armor_id INTEGER DEFAULT NULL,
    leg_id INTEGER DEFAULT NULL,
    shield_id INTEGER DEFAULT NULL,
    arm_id INTEGER DEFAULT NULL,
    cannon_id INTEGER DEFAULT NULL
);
CREATE INDEX mechs_by_user ON mechs (user_id);

-- The catalog. No catalog table has a column named level, points, gold, user_id or chest_id: the
-- loaders tell an owned part from a catalog entry by the level column of the joined ownership row.
CREATE TABLE pilots (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE,
    rarity TEXT NOT NULL,
    rank_requirement INTEGER NOT NULL,
    defense REAL NOT NULL
);
CREATE TABLE armors (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE,
    rarity TEXT NOT NULL,
    rank_requirement INTEGER NOT NULL,
    defense REAL NOT NULL
);
CREATE TABLE legs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE,
    rarity TEXT NOT NULL,
    rank_requirement INTEGER NOT NULL,
    defense REAL NOT NULL
);
CREATE TABLE shields (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE,
    rarity TEXT NOT NULL,
    rank_requirement INTEGER NOT NULL,
    defense REAL NOT NULL
);
-- Chances are fractions (0.05 is 5 %).
CREATE TABLE arms (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE,
    rarity TEXT NOT NULL,
    rank_requirement INTEGER NOT NULL,
    damage_multiplier REAL NOT NULL,
    critical_chance REAL NOT NULL,
    critical_multiplier REAL NOT NULL,
    bleed_chance REAL NOT NULL,
    bleed_multiplier_per_second REAL NOT NULL,
    bleed_duration INTEGER NOT NULL,
    attack_id INTEGER NOT NULL,
    kind TEXT NOT NULL
);
CREATE TABLE cannons (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE,
    rarity TEXT NOT NULL,
    rank_requirement INTEGER NOT NULL,
    damage_multiplier REAL NOT NULL,
    critical_chance REAL NOT NULL,
    critical_multiplier REAL NOT NULL,
    bleed_chance REAL NOT NULL,
    bleed_multiplier_per_second REAL NOT NULL,
    bleed_duration INTEGER NOT NULL,
    attack_id INTEGER NOT NULL
);

-- Attacks are named by the fighter's actions; a set is one chain of them ("Down" light, "Up" heavy).
-- A set's attacks and an arm's sets come in row order.
CREATE TABLE attacks (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL
);
CREATE TABLE attack_sets (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL
);
CREATE TABLE attack_set_has_attacks (
    attack_set_id INTEGER NOT NULL,
    attack_id INTEGER NOT NULL,
    UNIQUE (attack_set_id, attack_id)
);
CREATE TABLE arm_has_attack_sets (
    arm_id INTEGER NOT NULL,
    attack_set_id INTEGER NOT NULL,
    UNIQUE (arm_id, attack_set_id)
);

-- Ownership: one row per user and part.
CREATE TABLE user_has_pilots (
    user_id INTEGER NOT NULL,
    pilot_id INTEGER NOT NULL,
    level INTEGER NOT NULL,
    points INTEGER NOT NULL,
    PRIMARY KEY (user_id, pilot_id)
);
CREATE TABLE user_has_armors (
    user_id INTEGER NOT NULL,
    armor_id INTEGER NOT NULL,
    level INTEGER NOT NULL,
    points INTEGER NOT NULL,
    PRIMARY KEY (user_id, armor_id)
);
CREATE TABLE user_has_legs (
    user_id INTEGER NOT NULL,
    leg_id INTEGER NOT NULL,
    level INTEGER NOT NULL,
    points INTEGER NOT NULL,
    PRIMARY KEY (user_id, leg_id)
);
CREATE TABLE user_has_shields (
    user_id INTEGER NOT NULL,
    shield_id INTEGER NOT NULL,
    level INTEGER NOT NULL,
    points INTEGER NOT NULL,
    PRIMARY KEY (user_id, shield_id)
);
CREATE TABLE user_has_arms (
    user_id INTEGER NOT NULL,
    arm_id INTEGER NOT NULL,
    level INTEGER NOT NULL,
    points INTEGER NOT NULL,
    PRIMARY KEY (user_id, arm_id)
);
CREATE TABLE user_has_cannons (
    user_id INTEGER NOT NULL,
    cannon_id INTEGER NOT NULL,
    level INTEGER NOT NULL,
    points INTEGER NOT NULL,
    PRIMARY KEY (user_id, cannon_id)
);

-- Chest contents: one row per chest and part.
CREATE TABLE chest_has_pilots (
    chest_id INTEGER NOT NULL,
    pilot_id INTEGER NOT NULL,
    points INTEGER NOT NULL,
    gold INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (chest_id, pilot_id)
);
CREATE TABLE chest_has_armors (
    chest_id INTEGER NOT NULL,
    armor_id INTEGER NOT NULL,
    points INTEGER NOT NULL,
    gold INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (chest_id, armor_id)
);
CREATE TABLE chest_has_legs (
    chest_id INTEGER NOT NULL,
    leg_id INTEGER NOT NULL,
    points INTEGER NOT NULL,
    gold INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (chest_id, leg_id)
);
CREATE TABLE chest_has_shields (
    chest_id INTEGER NOT NULL,
    shield_id INTEGER NOT NULL,
    points INTEGER NOT NULL,
    gold INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (chest_id, shield_id)
);
CREATE TABLE chest_has_arms (
    chest_id INTEGER NOT NULL,
    arm_id INTEGER NOT NULL,
    points INTEGER NOT NULL,
    gold INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (chest_id, arm_id)
);
CREATE TABLE chest_has_cannons (
    chest_id INTEGER NOT NULL,
    cannon_id INTEGER NOT NULL,
    points INTEGER NOT NULL,
    gold INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (chest_id, cannon_id)
);

-- Every chest of every user. slot -1: no slot. cost_amount 0: earned in play; above 0: a shop chest's
-- price; -1: paid for before it was made.
CREATE TABLE chests (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL,
    kind TEXT NOT NULL,
    slot INTEGER NOT NULL DEFAULT -1,
    gems INTEGER NOT NULL DEFAULT 0,
    gold INTEGER NOT NULL DEFAULT 0,
    ads_count INTEGER NOT NULL DEFAULT 0,
    battles_won INTEGER NOT NULL DEFAULT 0,
    ready_at TEXT DEFAULT NULL,
    created_at TEXT,
    opened_at TEXT DEFAULT NULL,
    cost_amount INTEGER NOT NULL DEFAULT 0,
    cost_currency TEXT NOT NULL DEFAULT 'gems'
);
CREATE INDEX chests_by_user ON chests (user_id);

CREATE TABLE battles (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    attacker_id INTEGER NOT NULL,
    defender_id INTEGER NOT NULL,
    attacker_mech_id INTEGER NOT NULL,
    defender_mech_id INTEGER NOT NULL,
    arena TEXT NOT NULL,
    state TEXT NOT NULL,
    was_created_in_tutorial INTEGER NOT NULL,
    bot_difficulty REAL NOT NULL,
    winner_id INTEGER DEFAULT NULL,
    attacker_score INTEGER NOT NULL DEFAULT 0,
    defender_score INTEGER NOT NULL DEFAULT 0,
    attacker_gold INTEGER NOT NULL DEFAULT 0,
    defender_gold INTEGER NOT NULL DEFAULT 0,
    ended_at TEXT DEFAULT NULL,
    chest_id INTEGER DEFAULT NULL
);
CREATE INDEX battles_by_attacker ON battles (attacker_id);
CREATE INDEX battles_by_defender ON battles (defender_id);

-- The daily shop's part offers: exactly one of the part columns is set.
CREATE TABLE shop_mech_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL,
    pilot_id INTEGER DEFAULT NULL,
    armor_id INTEGER DEFAULT NULL,
    leg_id INTEGER DEFAULT NULL,
    shield_id INTEGER DEFAULT NULL,
    arm_id INTEGER DEFAULT NULL,
    cannon_id INTEGER DEFAULT NULL,
    points INTEGER NOT NULL,
    cost_currency TEXT NOT NULL,
    cost_amount INTEGER NOT NULL,
    expired_at TEXT NOT NULL,
    bought_at TEXT DEFAULT NULL
);
CREATE INDEX shop_mech_items_by_user ON shop_mech_items (user_id);
