#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "VelmoraCore/Logging/Logger.h"

namespace RamifexTest {

// Records every logged message with its level, for tests that check what
// the program reports. Registers itself on construction and unregisters on
// destruction, like any Logger.
class CapturingLogger : public VelmoraCore::Logging::Logger {
public:
    struct Message {
        VelmoraCore::Logging::LogLevel level;
        QString text;
    };

    void log(QString message, VelmoraCore::Logging::LogLevel level) override;

    const QVector<Message>& messages() const { return recorded; }
    // The texts of all messages, or of the messages of one level, in order.
    QStringList texts() const;
    QStringList texts(VelmoraCore::Logging::LogLevel level) const;
    QStringList warnings() const { return texts(VelmoraCore::Logging::WarningLevel); }
    QStringList infos() const { return texts(VelmoraCore::Logging::InfoLevel); }
    // Whether any message of the level contains the text.
    bool contains(VelmoraCore::Logging::LogLevel level, const QString& part) const;
    void clear() { recorded.clear(); }

private:
    QVector<Message> recorded;
};

} // namespace RamifexTest
