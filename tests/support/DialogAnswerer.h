#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class QTimer;

namespace RamifexTest {

// Answers the next modal dialog or message box that a test's action opens.
// Modal widgets run their own event loop, so the answer must come from a
// timer that polls for the dialog; a dialog that never appears fails the
// test instead of hanging it.
class DialogAnswerer : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(QWidget* dialog)>;

    // Arms the answerer: `answer` is called with the first modal widget that
    // shows within `timeoutMs`.
    explicit DialogAnswerer(Answer answer, int timeoutMs = 5000, QObject* parent = nullptr);

    // Answers a message box or dialog by clicking the button with this text
    // (mnemonic ampersands ignored), or, with an empty text, by accepting it.
    static DialogAnswerer* clickButton(const QString& buttonText, int timeoutMs = 5000);
    // Answers a file dialog by typing `file` into its name field and
    // pressing Return, as a person would.
    static DialogAnswerer* chooseFile(const QString& file, int timeoutMs = 5000);

    // The answers the two above give, for tests that chain answers.
    static Answer buttonAnswer(const QString& buttonText);
    static Answer fileAnswer(const QString& file);
    // Answers the next dialogs one after the other, each with its own answer.
    // The answerer of a dialog is armed before the answer to the one before
    // runs, since that answer may open it from within. The count holds how
    // many dialogs have been answered so far.
    static std::shared_ptr<int> inTurn(QList<Answer> answers, int timeoutMs = 5000);

    bool answered() const { return answered_; }
    // The text of the answered dialog (a message box's text, else its title).
    QString dialogText() const { return dialogText_; }

private slots:
    void poll();

private:
    Answer answer_;
    QTimer* timer_;
    int remainingMs_;
    bool answered_ = false;
    QString dialogText_;
};

} // namespace RamifexTest
