// A loadable module without FMExternCallProc, for the host's tests of what it refuses to load.
extern "C" __attribute__((visibility("default"))) int SomethingElse() { return 1; }
