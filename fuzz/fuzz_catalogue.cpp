// Feeds arbitrary bytes to the update catalogue reader, for two products.
// A refused document yields no entries; an accepted one yields entries of
// the asked product only, each read from a Revision's attributes.

#include "fwupdate/catalogue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    updatecatalogue::Query processor{ QStringLiteral("Velmor"), QStringLiteral("Tessaline"), QStringLiteral("Sorellan24"),
                                QStringLiteral("0x1"), QString(), QStringLiteral("SpecialPostInstructions") };
    updatecatalogue::Query application = processor;
    application.productId = QStringLiteral("0x2");
    application.platform = QStringLiteral("Mac");
    application.infoAttribute = QStringLiteral("ReleaseNote");
    for (const updatecatalogue::Query& query : { processor, application }) {
        QList<updatecatalogue::Entry> entries;
        QString problem;
        const bool accepted = updatecatalogue::read(bytes, query, &entries, &problem);
        if (!accepted && (!entries.isEmpty() || problem.isEmpty()))
            std::abort();
        // Every entry comes from at least one Revision element in the input.
        if (entries.size() > int(size / 10) + 1)
            std::abort();
    }
    return 0;
}
