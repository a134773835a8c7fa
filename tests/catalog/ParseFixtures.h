#pragma once

#include <QByteArray>

/// Test inputs for the catalog decoder (kept out of the test class's file: moc does not read raw
/// string literals).
namespace ParseFixtures {

QByteArray vodCategories();
QByteArray vodItems();
QByteArray smallCacheText();

/// A list of `count` movies, many with names that contain "},{", escapes and non-ASCII text, large
/// enough to be read in several pieces.
QByteArray trickyList(int count);

} // namespace ParseFixtures
