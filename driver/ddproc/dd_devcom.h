// The device-communication services behind this module's Bidi and Relvane
// exports.
#pragma once
#include "devcom/auth/auth_settings.h"  // whether device answers are cached
#include "devcom/bidi/bidi_events.h"  // the printer-event and sheet conversations
#include "devcom/session/rlva_session.h"  // the communication object
#include "records/devmode.h"
#include "windows.h"

#include "devcom/bidi/print_start.h"  // the print-start conversations
#include "devcom/bidi/wake_on_call.h"  // device wake-up
