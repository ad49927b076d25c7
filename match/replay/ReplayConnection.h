#pragma once

#include <utility>
#include <vector>

#include "match/connection/ClientConnection.h"

namespace Velmor::Gameplay {

// The game-server connection while a replay plays back: no socket and no thread (Setup is never
// called); each frame it is handed the states the recorded frame received and queues them as if
// they had just arrived, for the match driver to take in its next step. What the driver sends
// goes nowhere.
template <typename InputType, typename SnapshotType>
class ReplayConnection : public Networking::ClientConnection<InputType, SnapshotType> {
public:
    using Base = Networking::ClientConnection<InputType, SnapshotType>;
    using SnapshotWithInputs = typename Base::SnapshotWithInputs;

    // In order, under the queue's lock as the receive thread queues; every packet field besides
    // the state and its inputs is 0.
    void ReceiveStatePacket(const std::vector<SnapshotWithInputs>& snapshots) {
        for (const SnapshotWithInputs& recorded : snapshots) {
            typename Base::StatePacket packet;
            packet.Ack = 0;
            packet.State = recorded.Snapshot;
            packet.Inputs = recorded.Inputs;
            this->QueueState(std::move(packet));
        }
    }

    void Send(const InputType&) override {}
    void Disconnect() override {}
};

}  // namespace Velmor::Gameplay
