// Standard input, output and error as the program expects them on every
// system: bytes written are the bytes that arrive (a line ends in LF alone,
// also on Windows), and on Windows a program built without a console window of
// its own still writes to the console it was started from.
#pragma once

namespace marevol::os {

// Called first thing in main. On POSIX systems there is nothing to do.
void prepareStandardStreams();

}  // namespace marevol::os
