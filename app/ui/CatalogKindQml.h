#pragma once

#include "base/CatalogKind.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

/// The catalog kinds by name in QML: CatalogKind.canais, CatalogKind.filmes, CatalogKind.series.
namespace CatalogKindQml {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(CatalogKinds)
QML_NAMED_ELEMENT(CatalogKind)
} // namespace CatalogKindQml
