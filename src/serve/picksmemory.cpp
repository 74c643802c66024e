/*
 * Stores the picks page's settings as an INI file in the pool's folder and reads them back.
 * Reading starts from a default PicksMemory and replaces address, port, close time and reminder
 * hours only with values that pass their check, so one bad entry leaves the others in force. Both
 * functions must use the same key names.
 */
#include "picksmemory.h"

#include <QDir>
#include <QSettings>

namespace tallomo {

PicksMemory recallPicksPage(const QString& poolDir) {
    PicksMemory memory;
    const QSettings file(QDir(poolDir).filePath(PicksMemoryFileName), QSettings::IniFormat);
    memory.running = file.value(QStringLiteral("running"), false).toBool();
    QHostAddress address;
    if (address.setAddress(file.value(QStringLiteral("address")).toString()))
        memory.options.address = address;
    bool ok = false;
    const uint port = file.value(QStringLiteral("port")).toUInt(&ok);
    // Tested before the cast to 16 bits, which would turn 65537 into port 1. A missing entry
    // leaves `ok` false and the default port in place.
    if (ok && port > 0 && port <= 65535)
        memory.options.port = static_cast<quint16>(port);
    const QTime close = parseCloseTime(file.value(QStringLiteral("close")).toString());
    if (close.isValid())
        memory.options.closeTime = close;
    memory.options.showPicks = file.value(QStringLiteral("show-picks"), true).toBool();
    memory.options.certFile = file.value(QStringLiteral("cert")).toString();
    memory.options.keyFile = file.value(QStringLiteral("key")).toString();
    // Certificate and key count only as a pair: with either one empty, both are cleared.
    if (memory.options.certFile.isEmpty() || memory.options.keyFile.isEmpty())
        memory.options.certFile = memory.options.keyFile = QString();
    memory.remind = file.value(QStringLiteral("remind"), false).toBool();
    const int hours = file.value(QStringLiteral("remind-hours")).toInt(&ok);
    if (ok && hours >= 1 && hours <= PicksMemory::MostRemindHours)
        memory.remindHours = hours;
    return memory;
}

bool rememberPicksPage(const QString& poolDir, const PicksMemory& memory) {
    QSettings file(QDir(poolDir).filePath(PicksMemoryFileName), QSettings::IniFormat);
    file.setValue(QStringLiteral("running"), memory.running);
    file.setValue(QStringLiteral("address"), memory.options.address.toString());
    file.setValue(QStringLiteral("port"), memory.options.port);
    // Only hours and minutes are kept: 12:00:30 comes back as 12:00.
    file.setValue(QStringLiteral("close"),
                  memory.options.closeTime.toString(QStringLiteral("HH:mm")));
    file.setValue(QStringLiteral("show-picks"), memory.options.showPicks);
    file.setValue(QStringLiteral("cert"), memory.options.certFile);
    file.setValue(QStringLiteral("key"), memory.options.keyFile);
    file.setValue(QStringLiteral("remind"), memory.remind);
    file.setValue(QStringLiteral("remind-hours"), memory.remindHours);
    // QSettings may hold values back until it is destroyed; sync writes them now, so the status
    // tells of this write.
    file.sync();
    return file.status() == QSettings::NoError;
}

} // namespace tallomo
