// Everything a test of a window needs, in one include: the application
// object, the modal-dialog driver, the scripted message-box answerer (it fails
// on a box nobody expected) and pictures of windows.
#pragma once

#include "platform/gui/message_box_service.h"
#include "platform/testing/modal_dialog_driver.h"
#include "platform/testing/pictures.h"
#include "platform/testing/test_application.h"
