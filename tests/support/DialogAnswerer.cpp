/*
 * Answers modal dialogs while the code that opened them is blocked in their event loop. A timer
 * polls for the active modal widget; the first one found stops the timer and goes to the stored
 * answer, so each object answers at most one dialog. Chains work by having one answer arm the
 * object for the next.
 */
#include "support/DialogAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace RamifexTest {

namespace {
const int pollIntervalMs = 20;

QString withoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Counts the dialog and arms the rest before running its answer, so the count includes a dialog
// whose answer is still running. Each dialog gets the full timeout; one that never appears ends
// the chain.
void armInTurn(QList<DialogAnswerer::Answer> answers, const std::shared_ptr<int>& given, int timeoutMs)
{
    if (answers.isEmpty())
        return;
    const DialogAnswerer::Answer first = answers.takeFirst();
    new DialogAnswerer(
        [first, answers, given, timeoutMs](QWidget* dialog) {
            ++*given;
            armInTurn(answers, given, timeoutMs);
            first(dialog);
        },
        timeoutMs, qApp);
}
} // namespace

DialogAnswerer::DialogAnswerer(Answer answer, int timeoutMs, QObject* parent)
    : QObject(parent), answer_(std::move(answer)), timer_(new QTimer(this)), remainingMs_(timeoutMs)
{
    connect(timer_, &QTimer::timeout, this, &DialogAnswerer::poll);
    timer_->start(pollIntervalMs);
}

DialogAnswerer::Answer DialogAnswerer::buttonAnswer(const QString& buttonText)
{
    return [buttonText](QWidget* dialog) {
        if (!buttonText.isEmpty()) {
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
                if (withoutMnemonic(button->text()) == withoutMnemonic(buttonText)) {
                    button->click();
                    return;
                }
            }
        }
        // Reached for an empty text, and also when no button matches.
        if (auto* asDialog = qobject_cast<QDialog*>(dialog))
            asDialog->accept();
        else
            dialog->close();
    };
}

DialogAnswerer::Answer DialogAnswerer::fileAnswer(const QString& file)
{
    return [file](QWidget* dialog) {
        auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
        // On failure the QVERIFY macros return from the lambda, so the null pointer is not used.
        QVERIFY2(fileDialog, "a file dialog was expected");
        auto* name = fileDialog->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(name);
        name->setText(file);
        QTest::keyClick(name, Qt::Key_Return);
    };
}

DialogAnswerer* DialogAnswerer::clickButton(const QString& buttonText, int timeoutMs)
{
    return new DialogAnswerer(buttonAnswer(buttonText), timeoutMs, qApp);
}

DialogAnswerer* DialogAnswerer::chooseFile(const QString& file, int timeoutMs)
{
    return new DialogAnswerer(fileAnswer(file), timeoutMs, qApp);
}

std::shared_ptr<int> DialogAnswerer::inTurn(QList<Answer> answers, int timeoutMs)
{
    auto given = std::make_shared<int>(0);
    armInTurn(std::move(answers), given, timeoutMs);
    return given;
}

void DialogAnswerer::poll()
{
    // Counts nominal intervals, not measured time: 5000 ms allows 250 polls, and a dialog found on
    // the last is still answered.
    remainingMs_ -= pollIntervalMs;
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) {
        if (remainingMs_ <= 0)
            timer_->stop();
        return;
    }
    // Stop first: the answer may run a nested event loop, where this timer would fire again. The
    // text is also read beforehand, as the answer may destroy the dialog.
    timer_->stop();
    answered_ = true;
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
        dialogText_ = box->text();
    else
        dialogText_ = dialog->windowTitle();
    answer_(dialog);
}

} // namespace RamifexTest
