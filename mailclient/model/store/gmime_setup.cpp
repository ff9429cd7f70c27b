/*
 * Gives every GMime user in the store one parser-options object, created with GMime's
 * initialisation on first use.
 */
#include "mailclient/model/store/gmime_setup.h"

#include <gmime/gmime.h>

#include <mutex>

namespace mailclient::store {

GMimeParserOptions* gmimeParserOptions() {
    static std::once_flag once;
    static GMimeParserOptions* options = nullptr;
    // call_once runs initialisation exactly once even with concurrent first callers. The options
    // are never freed and stay shared for the process's lifetime.
    std::call_once(once, [] {
        g_mime_init();
        options = g_mime_parser_options_new();
        const char* fallback[] = {"UTF-8", "CP949", nullptr};
        g_mime_parser_options_set_fallback_charsets(options, fallback);
        g_mime_parser_options_set_address_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_rfc2047_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
    });
    return options;
}

}  // namespace mailclient::store
