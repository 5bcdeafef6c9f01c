#pragma once

#include <QString>

namespace VelmoraCore {
namespace Exceptions {

// Ends an operation and carries its complete, user-readable message to the
// command that started it. Thrown and caught by value.
class Exception {
public:
    explicit Exception(QString message) : message(std::move(message)) {}

    QString getMessage() const { return message; }

private:
    QString message;
};

} // namespace Exceptions
} // namespace VelmoraCore
