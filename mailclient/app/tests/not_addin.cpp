// A shared library without the add-in entry point.
extern "C" __attribute__((visibility("default"))) int mailclient_test_not_an_addin() {
    return 42;
}
