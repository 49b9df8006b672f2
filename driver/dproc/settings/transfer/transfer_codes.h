// The result codes of the settings transfer interface.
#pragma once

enum : int {
  kXferOk = 0,
  kXferCannotOpen = 1,           // the printer cannot be opened
  kXferNoDevMode = 2,            // no DEVMODE, or one without a private part
  kXferDevModeNotStored = 3,     // the DEVMODE cannot be stored as the default
  kXferBlockNotRead = 4,         // the printer settings block cannot be read
  kXferBlockNotWritten = 5,      // the printer settings block cannot be written
  kXferNoMemory = 6,
  kXferFileNotRead = 7,          // the file, or one of its sections, cannot be read
  kXferFileNotWritten = 8,
  kXferDefaultsNotStored = 9,    // the install-time defaults cannot be stored
  kXferOtherModel = 10,
  kXferOtherLanguage = 11,
  kXferUnused = 12,
  kXferOtherVersion = 13,
  kXferInputLimit = 14,          // a personal-data value breaks its input limit
  kXferFixedNotStored = 15,
};

// What an import refused: a value (a number out of its range or list, or
// one a dialog's check refuses), a text its field or dialog does not take
// ("ERMSG_07_TEXT": %1 its key, %4 the most characters the field holds),
// or a file whose lines do not all end in CR LF ("ERMSG_07_LINES").
enum class XferRefusal { Value, Text, LineEnds };
