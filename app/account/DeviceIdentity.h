#pragma once

#include <QString>

class PreferencesStore;

/// How this installation identifies itself to the service backend: a key made once and kept under
/// "device_key", shown to the backend as a MAC address.
namespace DeviceIdentity {

inline constexpr QStringView preferencesKey = u"device_key";
inline constexpr QStringView machineIdFile = u"/etc/machine-id";

/// The stored key; on first use the trimmed machine id (when it holds at least 12 hexadecimal
/// digits) or 12 random lower-case hexadecimal digits, stored before it is returned.
QString deviceKey(PreferencesStore &store, const QString &machineIdPath = machineIdFile.toString());

/// The key's hexadecimal digits, padded on the right with "0" to 12, the first 12 in six upper-case
/// pairs joined by ":" (for example 0A:1B:2C:3D:4E:5F).
QString deviceMac(PreferencesStore &store, const QString &machineIdPath = machineIdFile.toString());

/// The MAC form of a key (pure).
QString macFromKey(const QString &key);

} // namespace DeviceIdentity
