#include "outputfile.h"

#include "core/datafiles.h"
#include "core/filecommit.h"
#include "core/poollock.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace tallomo {

Outcome writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    const auto fail = [&]() {
        const Outcome failed = Outcome::failure(file.errorString());
        file.cancelWriting();
        return failed;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    if (file.write(bytes) != bytes.size())
        return fail();
    // commit() alone can miss a failing final flush of its buffer.
    if (!file.flush())
        return fail();
    if (!file.commit())
        return Outcome::failure(file.errorString());
    return {};
}

bool isPoolFile(const QString& poolDir, const QString& path) {
    const QFileInfo target(path);
    const QFileInfo folder(poolDir);
    const QString targetDir = QFileInfo(target.absolutePath()).canonicalFilePath();
    if (targetDir.isEmpty() || targetDir != folder.canonicalFilePath())
        return false;
    const QString name = target.fileName();
    for (const QString& data :
         {files::Drivers, files::Schedule, files::Members, files::Pool, files::Results})
        if (name.compare(data, Qt::CaseInsensitive) == 0)
            return true;
    static const QRegularExpression prediction(QStringLiteral("^[0-9X][0-9]{7}\\.PRD$"),
                                               QRegularExpression::CaseInsensitiveOption);
    return prediction.match(name).hasMatch() || name == CommitRecordName || name == LockFileName ||
           name == LockOwnerFileName || name.endsWith(NewSuffix) || name.endsWith(OldSuffix);
}

} // namespace tallomo
