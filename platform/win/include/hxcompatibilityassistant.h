#pragma once

// The Program Compatibility Assistant's per-user list, which marks a program
// as known so the system does not offer to rerun it with other settings.
// Nothing here keeps such a list: the call stays for its callers and writes
// nothing.

// Always false: the list's key cannot be opened here.
bool RegWritePca();
