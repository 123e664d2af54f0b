// The service process helper is shared with the api tests, whose program compiles it too.
#include "tests/api/support/ServiceProcess.cpp"
