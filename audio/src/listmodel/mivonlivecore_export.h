#pragma once

// The list-model code of the core services library is compiled into this
// library as well, hidden: the client loads both, and only the core library
// exports it.
#define MIVONLIVECORE_EXPORT
