#pragma once

namespace Velmor::Networking {

// When a numbered item went out and whether the peer has acknowledged it.
struct SentData {
    bool Acked = false;
    // Shared-clock milliseconds of the last send; 0 = never sent.
    double SentTime = 0.0;
    double AckedTime = 0.0;

    void Reset() { *this = SentData{}; }
};

}  // namespace Velmor::Networking
