/*
 * Holds the single option block as a function-local static, made on first call with the defaults
 * of GuideOptions.
 */
#include "PelorinCommon/guide_options.h"

namespace DataModule {

GuideOptions& GuideOption() {
    static GuideOptions block;
    return block;
}

}  // namespace DataModule
