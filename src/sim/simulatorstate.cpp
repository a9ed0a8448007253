// Saving and loading the memories of a simulated system.
#include "simulator.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace korvan::sim {

namespace {
const char *const MemNames[SimMemCount] = {"int", "ext", "ram", "flash"};
const char *const FormatName = "korvan-sim memories";
} // namespace

// A JSON object: {"format": ..., "modules": {"2": {"ext": "<hex>", ...}, ...}}.
bool TSimulator::SaveLocked(const QString &path, QString *error) const
{
    QJsonObject modules;
    for (const auto &[address, module] : modules_) {
        QJsonObject memories;
        for (int m = 0; m < SimMemCount; ++m) {
            const auto mem = static_cast<TSimMem>(m);
            if (!module->HasMemory(mem)) continue;
            const TBytes &bytes = module->Memory(mem);
            const QByteArray raw(reinterpret_cast<const char *>(bytes.data()),
                                 static_cast<qsizetype>(bytes.size()));
            memories.insert(QLatin1String(MemNames[m]), QString::fromLatin1(raw.toHex()));
        }
        memories.insert(QLatin1String("module"), QLatin1String(module->Key()));
        modules.insert(QString::number(address), memories);
    }
    QJsonObject root;
    root.insert(QLatin1String("format"), QLatin1String(FormatName));
    root.insert(QLatin1String("modules"), modules);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) < 0 || !file.commit()) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Takes every memory whose size matches; anything else is reported and skipped.
bool TSimulator::LoadLocked(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    const QJsonObject root = doc.object();
    if (doc.isNull() ||
        root.value(QLatin1String("format")).toString() != QLatin1String(FormatName)) {
        if (error) *error = QStringLiteral("%1 is not a simulator memory file").arg(path);
        return false;
    }
    QStringList skipped;
    const QJsonObject modules = root.value(QLatin1String("modules")).toObject();
    for (auto it = modules.begin(); it != modules.end(); ++it) {
        bool ok = false;
        const int address = it.key().toInt(&ok);
        TSimModule *module = ok ? ModuleLocked(address) : nullptr;
        if (!module) {
            skipped << it.key();
            continue;
        }
        const QJsonObject memories = it.value().toObject();
        for (int m = 0; m < SimMemCount; ++m) {
            const auto mem = static_cast<TSimMem>(m);
            const QJsonValue value = memories.value(QLatin1String(MemNames[m]));
            if (value.isUndefined() || !module->HasMemory(mem)) continue;
            const QByteArray hex = value.toString().toLatin1();
            const QByteArray raw = QByteArray::fromHex(hex);
            TBytes &bytes = module->Memory(mem);
            if (hex.size() != 2 * raw.size() ||
                static_cast<std::size_t>(raw.size()) != bytes.size()) {
                skipped << QStringLiteral("%1.%2").arg(it.key(), QLatin1String(MemNames[m]));
                continue;
            }
            std::copy(raw.begin(), raw.end(), bytes.begin());
        }
    }
    if (!skipped.isEmpty()) {
        if (error)
            *error =
                QStringLiteral("skipped in %1: %2").arg(path, skipped.join(QLatin1String(", ")));
        return false;
    }
    return true;
}

} // namespace korvan::sim
