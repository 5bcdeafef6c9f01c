#pragma once

#include "VelmoraCore/Exceptions/Exception.h"

namespace Ramifex {
namespace Parser {

// A failure to read a script, with the character position of the offending
// symbol so that the editor can mark its line; -1 stands for the end of the
// text.
class ParseError : public VelmoraCore::Exceptions::Exception {
public:
    ParseError(QString message, int position)
        : Exception(std::move(message)), position(position) {}

    int getPosition() const { return position; }

private:
    int position;
};

} // namespace Parser
} // namespace Ramifex
