#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Reads an update catalogue: Config/Brand/Family/Product/Revisions/Revision,
// elements matched by local name whatever the namespace. Only the revisions
// of the one product asked for are kept, and of them only their attributes.
namespace updatecatalogue {

// Deeper nesting is refused; a catalogue is six levels deep.
constexpr int MaxDepth = 8;

struct Query
{
    QString brand;
    QString family;
    QString product;
    QString productId;
    // Only revisions of this Platform (empty: all).
    QString platform;
    // The attribute that becomes Entry::info.
    QString infoAttribute;
};

struct Entry
{
    QString version;
    QString imageUrl;
    QString info;
    QString date;
    QString sha256;
};

// The revisions of the product, in document order. False, with the reason in
// problem, for bytes that are not well-formed XML, hold a DOCTYPE (and so
// entities) or nest deeper than MaxDepth; entries is then left empty. A
// document whose root is not Config has no revisions.
bool read(const QByteArray& bytes, const Query& query, QList<Entry>* entries, QString* problem = nullptr);

} // namespace updatecatalogue
