#pragma once

#include <stdexcept>

namespace Velmor {

// A back-end reply or chat frame that a record cannot be filled from. The fill stops where it
// was raised; RecordFill turns it into a failed fill for the caller.
class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Velmor
