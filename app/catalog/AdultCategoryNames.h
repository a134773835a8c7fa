#pragma once

#include <QString>

// Which categories count as adult content is policy: the parental lock hides them and screens open
// elsewhere. It is decided by the category's name alone.

/// Whether a category name marks adult content: any of the ten adult patterns matches somewhere in the
/// name as the provider sent it (case-insensitive, no normalisation). Thread-safe.
bool isAdultCategoryName(const QString &name);
