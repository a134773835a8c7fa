#pragma once

#include <mpv/client.h>

#include <QByteArray>
#include <QVariant>

#include <list>
#include <vector>

/// Conversions between Qt values and libmpv's mpv_node.
namespace MpvNode {

/// Builds mpv_node trees from QVariants. The nodes point into the builder's storage, so they stay
/// valid as long as the builder lives (libmpv copies what it is given, so a local builder is enough).
class Builder
{
public:
    /// Strings, booleans (flags), integers, doubles, lists (QVariantList, QStringList) and maps.
    mpv_node build(const QVariant &value);

private:
    char *keep(const QByteArray &bytes);

    std::list<QByteArray> m_strings;
    std::list<std::vector<mpv_node>> m_values;
    std::list<std::vector<char *>> m_keys;
    std::list<mpv_node_list> m_lists;
};

/// A node as a QVariant: strings, bools, qint64, doubles, QVariantList and QVariantMap.
QVariant toVariant(const mpv_node &node);

} // namespace MpvNode
