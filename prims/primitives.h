// Registration of the primitive libraries: each file binds the functions it implements
// to their rows of the primitive table.
#pragma once

namespace kestrel {

void registerControlForms();
void registerControlPrimitives();
void registerEventPrimitives();
void registerDataPrimitives();
void registerArithmeticPrimitives();
void registerWorkspacePrimitives();
void registerFilePrimitives();
// Binds every primitive of this layer.
void registerPrimitiveLibraries();

} // namespace kestrel
