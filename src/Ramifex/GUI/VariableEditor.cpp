/*
 * Keeps one row widget per script parameter across builds and puts the rows' values into the
 * script text. An update clears the mark on every row, marks or creates a row for each parameter
 * it can show, deletes the rows left unmarked, and then substitutes the collected values. Rows and
 * parameters are matched by name alone.
 */
#include "Ramifex/GUI/VariableEditor.h"

#include "Ramifex/GUI/FloatWidget.h"
#include "Ramifex/GUI/IntWidget.h"
#include "Ramifex/Parser/FloatParameter.h"
#include "Ramifex/Parser/IntParameter.h"
#include "Ramifex/Parser/Preprocessor.h"

#include <QMap>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace Ramifex {
namespace GUI {

VariableEditor::VariableEditor(QWidget* parent) : QWidget(parent), layout(new QVBoxLayout(this))
{
    layout->setSpacing(1);
}

QString VariableEditor::updateFromPreprocessor(Parser::Preprocessor* preprocessor, QString script, bool* showGui)
{
    // Taken out first so that new rows do not land below the stretch; removeItem() leaves deleting
    // the item to the caller.
    if (spacer) {
        layout->removeItem(spacer);
        delete spacer;
        spacer = nullptr;
    }

    QMap<QString, QString> values;
    for (VariableWidget* row : qAsConst(variables))
        row->setUpdated(false);
    for (Parser::GuiParameter* parameter : preprocessor->getParameters()) {
        // An existing row keeps its kind, range and value, whatever the
        // script now says about the name.
        auto existing = std::find_if(variables.cbegin(), variables.cend(), [parameter](VariableWidget* row) {
            return row->getName() == parameter->getName();
        });
        const bool isNew = existing == variables.cend();
        VariableWidget* row = isNew ? createRow(parameter) : *existing;
        // A parameter of neither kind gets no row and no entry in values.
        if (!row)
            continue;
        if (isNew) {
            variables.append(row);
            layout->addWidget(row);
        }
        row->setUpdated(true);
        values[row->getName()] = row->getValueAsText();
    }
    deleteRowsNotUpdated();
    if (showGui)
        *showGui = !variables.isEmpty();

    const QString substituted = Parser::Preprocessor::substitute(script, values);
    // The stretch below the last row keeps the rows at the top.
    spacer = new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding);
    layout->addItem(spacer);
    return substituted;
}

VariableWidget* VariableEditor::createRow(Parser::GuiParameter* parameter)
{
    if (auto* real = dynamic_cast<Parser::FloatParameter*>(parameter))
        return new FloatWidget(this, *real);
    if (auto* integer = dynamic_cast<Parser::IntParameter*>(parameter))
        return new IntWidget(this, *integer);
    return nullptr;
}

void VariableEditor::deleteRowsNotUpdated()
{
    // The index stays put after a removal because the next row moves into its place: with rows a,
    // b, c and only b unmarked, i runs 0, 1, 1 and ends at 2.
    for (int i = 0; i < variables.size();) {
        if (variables[i]->isUpdated()) {
            ++i;
        } else {
            // Deleting the widget also takes it out of the layout.
            delete variables[i];
            variables.remove(i);
        }
    }
}

} // namespace GUI
} // namespace Ramifex
