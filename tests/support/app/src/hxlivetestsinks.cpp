// The sink is header-only; its meta-object is compiled here once for every test.
#include <hxlivetestsinks.h>
