#pragma once

#include <QString>

namespace Ramifex {
namespace Parser {

// A slider parameter of a script ("#define name default (float:a-b)" or
// "(int:a-b)"), shown as a row of the variables panel.
class GuiParameter {
public:
    explicit GuiParameter(QString name) : name(std::move(name)) {}
    // Virtual because the preprocessor that owns the parameters deletes them
    // through this base.
    virtual ~GuiParameter() = default;

    virtual QString getName() const { return name; }

protected:
    QString name;
};

} // namespace Parser
} // namespace Ramifex
