/*
 * Translates in both directions between QVariant trees and libmpv's C node trees, recursing into
 * lists and maps. Towards libmpv, the strings, value arrays and key arrays go into the Builder's
 * std::list members, whose elements keep their addresses as more are added, so the raw pointers in
 * the nodes stay good while the tree grows. The way back makes deep copies and keeps no pointer
 * into the node.
 */
#include "playback/MpvNode.h"

#include <QStringList>

namespace MpvNode {

char *Builder::keep(const QByteArray &bytes)
{
    m_strings.push_back(bytes);
    // Non-const data() detaches the stored array from the caller's, so the pointer leads to the
    // Builder's own copy and outlives a temporary argument.
    return m_strings.back().data();
}

mpv_node Builder::build(const QVariant &value)
{
    mpv_node node{};
    switch (value.typeId()) {
    case QMetaType::Bool:
        node.format = MPV_FORMAT_FLAG;
        node.u.flag = value.toBool() ? 1 : 0;
        return node;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        node.format = MPV_FORMAT_INT64;
        node.u.int64 = value.toLongLong();
        return node;
    case QMetaType::Double:
    case QMetaType::Float:
        node.format = MPV_FORMAT_DOUBLE;
        node.u.double_ = value.toDouble();
        return node;
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList items = value.toList();
        // Children are collected in a local vector because building a nested list adds to m_values
        // too. For ["a", ["b"]] the inner array is stored first and the outer one last, so back()
        // below is the outer one.
        std::vector<mpv_node> values;
        values.reserve(items.size());
        for (const QVariant &item : items)
            values.push_back(build(item));
        m_values.push_back(std::move(values));
        m_lists.push_back(mpv_node_list{int(m_values.back().size()), m_values.back().data(), nullptr});
        node.format = MPV_FORMAT_NODE_ARRAY;
        node.u.list = &m_lists.back();
        return node;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        std::vector<mpv_node> values;
        std::vector<char *> keys;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // Keys and values are added in step: libmpv pairs keys[i] with values[i].
            keys.push_back(keep(it.key().toUtf8()));
            values.push_back(build(it.value()));
        }
        m_values.push_back(std::move(values));
        m_keys.push_back(std::move(keys));
        m_lists.push_back(mpv_node_list{int(m_values.back().size()), m_values.back().data(), m_keys.back().data()});
        node.format = MPV_FORMAT_NODE_MAP;
        node.u.list = &m_lists.back();
        return node;
    }
    // Text ends up here, as does any type without a case above, converted by toString(). Only an
    // invalid QVariant becomes "none"; an empty string remains a string.
    default:
        if (!value.isValid()) {
            node.format = MPV_FORMAT_NONE;
            return node;
        }
        node.format = MPV_FORMAT_STRING;
        node.u.string = keep(value.toString().toUtf8());
        return node;
    }
}

QVariant toVariant(const mpv_node &node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
        return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
        return node.u.flag != 0;
    case MPV_FORMAT_INT64:
        return qint64(node.u.int64);
    case MPV_FORMAT_DOUBLE:
        return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        if (node.u.list) {
            for (int i = 0; i < node.u.list->num; ++i)
                list.append(toVariant(node.u.list->values[i]));
        }
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        if (node.u.list) {
            for (int i = 0; i < node.u.list->num; ++i)
                map.insert(QString::fromUtf8(node.u.list->keys[i]), toVariant(node.u.list->values[i]));
        }
        return map;
    }
    // "None" and formats without a case become an invalid QVariant.
    default:
        return {};
    }
}

} // namespace MpvNode
