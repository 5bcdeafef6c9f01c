#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

class QSpacerItem;
class QVBoxLayout;

namespace Ramifex {
namespace Parser {
class GuiParameter;
class Preprocessor;
} // namespace Parser

namespace GUI {

class VariableWidget;

// The variables panel: one row per slider parameter of the last script
// built, whose values replace the parameter names in the script text. A row
// outlives rebuilds while the script keeps its name, so the value the user
// set stays.
class VariableEditor : public QWidget {
public:
    explicit VariableEditor(QWidget* parent);

    // Brings the rows into line with the preprocessor's parameters and
    // returns `script` with every parameter name replaced by its row's
    // value; `showGui`, when given, tells whether any row exists.
    QString updateFromPreprocessor(Parser::Preprocessor* preprocessor, QString script, bool* showGui);

private:
    VariableWidget* createRow(Parser::GuiParameter* parameter);
    void deleteRowsNotUpdated();

    QSpacerItem* spacer = nullptr;
    QVector<VariableWidget*> variables;
    QVBoxLayout* layout;
};

} // namespace GUI
} // namespace Ramifex
