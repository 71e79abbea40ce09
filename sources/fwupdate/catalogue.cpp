/*
 * Parses catalogue XML in one streaming pass, tracking the element depth and how many levels of
 * the open elements follow the queried path Config, Brand, Family, Product, Revisions, Revision.
 * Each Revision reached on that path becomes an Entry built from its attributes. A DTD, an entity
 * reference, nesting past MaxDepth or malformed XML fails through refuse, which also empties the
 * list.
 */
#include "fwupdate/catalogue.h"

#include <QXmlStreamReader>

namespace updatecatalogue {
namespace {

// The values equal element depth, with the root Config at 1, so a depth can be passed to onPath as
// a level directly.
enum Level
{
    Config = 1,
    Brand,
    Family,
    Product,
    Revisions,
    Revision
};

// Whether an element at this level continues the product's path.
bool onPath(int level, const QXmlStreamReader& xml, const Query& query)
{
    const QStringRef name = xml.name();
    const QXmlStreamAttributes attributes = xml.attributes();
    switch (level) {
    case Config:
        return name == QLatin1String("Config");
    case Brand:
        return name == QLatin1String("Brand") && attributes.value(QLatin1String("Name")) == query.brand;
    case Family:
        return name == QLatin1String("Family") && attributes.value(QLatin1String("Name")) == query.family;
    case Product:
        return name == QLatin1String("Product") && attributes.value(QLatin1String("Name")) == query.product
               && attributes.value(QLatin1String("ProductID")) == query.productId;
    case Revisions:
        return name == QLatin1String("Revisions");
    case Revision:
        // An empty query platform accepts every Revision.
        return name == QLatin1String("Revision")
               && (query.platform.isEmpty() || attributes.value(QLatin1String("Platform")) == query.platform);
    default:
        return false;
    }
}

Entry entryOf(const QXmlStreamAttributes& attributes, const Query& query)
{
    Entry entry;
    entry.version = attributes.value(QLatin1String("Version")).toString();
    entry.imageUrl = attributes.value(QLatin1String("ImageUrl")).toString();
    if (!query.infoAttribute.isEmpty())
        entry.info = attributes.value(query.infoAttribute).toString();
    entry.date = attributes.value(QLatin1String("ReleaseDate")).toString();
    // Lower-cased, so a digest written in upper-case hex reads the same as one in lower-case.
    entry.sha256 = attributes.value(QLatin1String("Sha256")).toString().toLower();
    return entry;
}

bool refuse(QString* problem, const QString& why, QList<Entry>* entries)
{
    if (problem)
        *problem = why;
    entries->clear();
    return false;
}

} // namespace

bool read(const QByteArray& bytes, const Query& query, QList<Entry>* entries, QString* problem)
{
    entries->clear();
    QXmlStreamReader xml(bytes);
    // With namespaces processed, name() is the local name, so prefixed elements match too.
    xml.setNamespaceProcessing(true);
    int depth = 0;
    // How many levels of the open elements follow the product's path.
    int matched = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            return refuse(problem, QStringLiteral("a document type declaration"), entries);
        case QXmlStreamReader::EntityReference:
            return refuse(problem, QStringLiteral("an entity reference"), entries);
        case QXmlStreamReader::StartElement:
            // Counted before matching: an element at depth 9 stops the read.
            if (++depth > MaxDepth)
                return refuse(problem, QStringLiteral("nesting deeper than %1").arg(MaxDepth), entries);
            // An element matches only if every ancestor did. For example, with Config at 1 and a
            // Brand of another name at 2, matched stays 1, so a Family at depth 3 fails because 1
            // is not 2.
            if (matched == depth - 1 && onPath(depth, xml, query)) {
                matched = depth;
                if (depth == Revision)
                    entries->append(entryOf(xml.attributes(), query));
            }
            break;
        case QXmlStreamReader::EndElement:
            // Closing a matched element drops matched back to its parent's level, so a later
            // sibling can match; closing an unmatched one leaves it below depth.
            if (matched == depth)
                --matched;
            --depth;
            break;
        default:
            break;
        }
    }
    // A parse error ends the atEnd loop, and entries gathered before it are discarded.
    if (xml.hasError()) {
        return refuse(problem,
                      QStringLiteral("%1 at line %2").arg(xml.errorString()).arg(xml.lineNumber()), entries);
    }
    return true;
}

} // namespace updatecatalogue
