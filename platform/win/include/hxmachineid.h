#pragma once

#include <QString>

// The machine's identifier, as Windows keeps it under
// "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Cryptography" "MachineGuid".
//
// Here it is the first line of /etc/machine-id, else of
// /var/lib/dbus/machine-id (32 hex digits, the same for every user of the
// machine); empty when neither can be read. Tests name another file with the
// environment variable HX_MACHINE_ID_FILE, which then is the only source.
namespace HxMachineId {

QString machineGuid();

} // namespace HxMachineId
