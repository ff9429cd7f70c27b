// The six pages of the setup guide, for the caller's loop
// (PelorinUtil::ShowGuide1 ... ShowGuide6).
#pragma once

#include "PelorinCommon/guide_form1.h"
#include "PelorinCommon/guide_form2.h"
#include "PelorinCommon/guide_form3.h"
#include "PelorinCommon/guide_form4.h"
#include "PelorinCommon/guide_form5.h"
#include "PelorinCommon/guide_form6.h"

// Unloads every guide page still loaded.
void UnloadGuideForms();
