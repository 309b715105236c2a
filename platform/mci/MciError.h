#pragma once
// How the layer's insides report a failure to the command dispatch, which returns its code.
#include <exception>

#include "platform/mci/Mci.h"

namespace mci {

class MciError : public std::exception {
public:
    explicit MciError(MCIERROR code) : code(code) {}
    const char* what() const noexcept override { return "media control error"; }
    MCIERROR code;
};

}  // namespace mci
