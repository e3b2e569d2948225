// Feeds arbitrary bytes to the aliases-file reader, as --import and the
// comparison before a write read an old file, and checks what the import
// promises: when it succeeds, its table loads, and the lines converted from
// it deliver every alias of the input to the very same targets. An input
// whose first byte is odd is imported with --factor.
#include "core/aliases/aliasesfile.h"
#include "core/aliases/deliverytargets.h"
#include "core/import/aliasimport.h"
#include "core/conversion.h"

#include <QBuffer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

// What mail to each name reaches: the targets the mail system delivers it
// to (an empty member names no one, quotes may stand elsewhere).
QMap<QString, DeliveryTargets> targetsOf(const AliasesFile &file)
{
    QMap<QString, DeliveryTargets> targets;
    for (const AliasEntry &entry : file.entries()) {
        if (!entry.duplicate)
            targets.insert(entry.name(), deliveryTargets(entry.value()));
    }
    return targets;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    AliasesFile file;
    file.parse(text);
    for (const AliasEntry &entry : file.entries())
        check(entry.line >= 1 && entry.line <= text.count('\n') + 1, "an alias on a line past the end");

    AliasImport import;
    import.setFactor(size > 0 && (data[0] & 1));
    if (!import.import(text, QStringLiteral("fuzz")))
        return 0;
    QByteArray csv = import.csv();
    QBuffer buffer(&csv);
    buffer.open(QIODevice::ReadOnly);
    Conversion conversion;
    conversion.setLineMessages(0);
    check(conversion.load(&buffer, QStringLiteral("fuzz.csv")), "the imported table does not load");
    AliasesFile again;
    again.parse(conversion.lines().join(QLatin1Char('\n')).toUtf8() + '\n');
    const QMap<QString, DeliveryTargets> before = targetsOf(file);
    const QMap<QString, DeliveryTargets> after = targetsOf(again);
    const auto shown = [](const DeliveryTargets &targets) {
        QStringList members;
        for (const DeliveryTarget &target : targets)
            members.append(target.asMember());
        return members.join(u'|');
    };
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (after.value(it.key()) != it.value())
            std::fprintf(stderr, "%s: %s -> %s\n", qPrintable(it.key()), qPrintable(shown(it.value())),
                         qPrintable(shown(after.value(it.key()))));
    }
    check(after == before, "the imported table gives other aliases");
    return 0;
}
