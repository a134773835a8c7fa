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

/// A movie list in which some elements are JSON but no usable item (a number, a text, a list, null, a
/// "container_extension" that is not a text, a member nested far too deeply) among good movies 1 to 4.
QByteArray itemsWithMalformedEntries();

/// `levels` arrays, each holding the next: [[[…]]].
QByteArray nestedArrays(int levels);

} // namespace ParseFixtures
