#include "component_stream.h"

#include "streams.h"
#include "strings.h"

namespace qmx {

// Provisional bodies; the stream reader and writer follow.
void TReader::ReadData(TComponent&) { throw EReadError("Component stream reading is not available yet"); }
void TWriter::WriteData(TComponent&) { throw EWriteError("Component stream writing is not available yet"); }

// Lines are streamed as a list property; filled in with the stream reader.
void TStrings::DefineProperties(TFiler&) {}

}  // namespace qmx
