// Stream methods of a location type whose location slot holds another VynFile: each
// forwards to the inner handle, through the layer's operation where it has one and
// through the inner handle's own location method otherwise.
#include "fileaccess/core/pfainst.h"
#include "fileaccess/core/pfaloc.h"

namespace vek {

namespace {

// A null slot or a null handle in it yields null here, and each method below then answers -1 or
// PFA_E_INVALID_INPUT, except wrap_setbuf, which answers PFA_E_NO_ERROR.
VynFile* inner(void** slot) { return slot ? static_cast<VynFile*>(*slot) : nullptr; }

int wrap_close(VynFile*, void** slot) {
  VynFile* file = inner(slot);
  if (!file) return PFA_E_INVALID_INPUT;
  // pfa_dispose receives the local copy's address and may change it, so whatever it leaves there
  // is written back to the slot rather than the slot keeping the handle it had before.
  int result = pfa_dispose(&file);
  *slot = file;
  return result;
}

// pfa_fgetc checks the inner handle's magic before calling its location; wrap_ungetc below calls
// the inner location's PfaUngetc directly, without that check.
int wrap_fgetc(VynFile*, void** slot) {
  VynFile* file = inner(slot);
  return file ? pfa_fgetc(file) : -1;
}

int wrap_ungetc(VynFile*, void** slot, int c) {
  VynFile* file = inner(slot);
  return file ? pfaloc_call_FLI(file, PfaUngetc, c) : -1;
}

// The count arrives untyped through the FLPPI signature and is taken as an int*. Going through
// pfa_read_file means an inner handle with a text converter converts its bytes, and a zero n
// returns PFA_E_NO_ERROR before the open check.
int wrap_read(VynFile*, void** slot, void* buffer, void* count, int n) {
  VynFile* file = inner(slot);
  return file ? pfa_read_file(file, n, static_cast<int*>(count), buffer) : PFA_E_INVALID_INPUT;
}

int wrap_fgets(VynFile*, void** slot, void* buffer, void* count, int n) {
  VynFile* file = inner(slot);
  return file ? pfa_fgets(file, n, static_cast<int*>(count), static_cast<char*>(buffer))
              : PFA_E_INVALID_INPUT;
}

// The outer remote flag is dropped: pfa_write_file works out the inner handle's own flag from its
// mounted bits or its location.
int wrap_write(VynFile*, void** slot, void* buffer, int n, int) {
  VynFile* file = inner(slot);
  return file ? pfa_write_file(file, n, buffer) : PFA_E_INVALID_INPUT;
}

// Hands the text straight to the inner location's PfaFputs, without pfa_fputs's checks or its
// converted, chunked path.
int wrap_fputs(VynFile*, void** slot, void* text) {
  VynFile* file = inner(slot);
  return file ? pfaloc_call_FLP(file, PfaFputs, text) : PFA_E_INVALID_INPUT;
}

int wrap_flush(VynFile*, void** slot) {
  VynFile* file = inner(slot);
  return file ? pfaloc_call_FL(file, PfaFlushFile) : PFA_E_INVALID_INPUT;
}

// Through the layer's copy, which refuses inner handles of two location types: the
// from-handle's method would take the other's slot for its own kind of record.
int wrap_copy(VynFile*, void** from_slot, VynFile*, void** to_slot, void* a, void* b) {
  VynFile* from = inner(from_slot);
  VynFile* to = inner(to_slot);
  return from && to ? pfa_copy_through_cookie(from, to, a, b) : PFA_E_INVALID_INPUT;
}

// Without an inner handle this returns success, not invalid input, so setting a buffer on an empty
// wrapper is not reported as an error.
int wrap_setbuf(VynFile*, void** slot, void* buffer) {
  VynFile* file = inner(slot);
  return file ? pfaloc_call_FLP(file, PfaSetbuf, buffer) : PFA_E_NO_ERROR;
}

// The position arrives as void* and is taken as a long*; pfa_get_file_position rejects a null one
// and an inner handle that is not open.
int wrap_get_position(VynFile*, void** slot, void* position) {
  VynFile* file = inner(slot);
  return file ? pfa_get_file_position(file, static_cast<long*>(position)) : PFA_E_INVALID_INPUT;
}

int wrap_set_position(VynFile*, void** slot, void* position) {
  VynFile* file = inner(slot);
  // The position is checked here because it is dereferenced before pfa_set_file_position, which
  // then rejects a negative value.
  if (!file || !position) return PFA_E_INVALID_INPUT;
  return pfa_set_file_position(file, *static_cast<long*>(position));
}

int wrap_rewind(VynFile*, void** slot) {
  VynFile* file = inner(slot);
  return file ? pfaloc_call_FL(file, PfaRewindFile) : PFA_E_INVALID_INPUT;
}

int wrap_unwind(VynFile*, void** slot) {
  VynFile* file = inner(slot);
  return file ? pfaloc_call_FL(file, PfaUnwindFile) : PFA_E_INVALID_INPUT;
}

// The three integers and the pointer pass through in their order to the inner location's PfaFseek,
// without pfa_fseek's open check.
int wrap_fseek(VynFile*, void** slot, void* p, int a, int b, int c) {
  VynFile* file = inner(slot);
  return file ? pfaloc_call_FLPIII(file, PfaFseek, p, a, b, c) : PFA_E_INVALID_INPUT;
}

// One registration row: the stream method, the PLM_CALL_ code that tells the location layer how to
// call the function, and the function.
struct WrapMethod {
  int method;
  int code;
  PfaLocMethod function;
};

}  // namespace

int pfawrap_register_file_funcs(int type) {
  // Each function is cast to the type of its calling code, so a wrong row does not compile.
  const WrapMethod methods[] = {
      {PfaCloseFile, PLM_CALL_FL, as_method(static_cast<PfaLocFn_FL>(wrap_close))},
      {PfaFgetc, PLM_CALL_FL, as_method(static_cast<PfaLocFn_FL>(wrap_fgetc))},
      {PfaUngetc, PLM_CALL_FLI, as_method(static_cast<PfaLocFn_FLI>(wrap_ungetc))},
      {PfaReadFile, PLM_CALL_FLPPI, as_method(static_cast<PfaLocFn_FLPPI>(wrap_read))},
      {PfaFgets, PLM_CALL_FLPPI, as_method(static_cast<PfaLocFn_FLPPI>(wrap_fgets))},
      {PfaWriteFile, PLM_CALL_FLPII, as_method(static_cast<PfaLocFn_FLPII>(wrap_write))},
      {PfaFputs, PLM_CALL_FLP, as_method(static_cast<PfaLocFn_FLP>(wrap_fputs))},
      {PfaFlushFile, PLM_CALL_FL, as_method(static_cast<PfaLocFn_FL>(wrap_flush))},
      {PfaCopyThruCookie, PLM_CALL_FLFLPP, as_method(static_cast<PfaLocFn_FLFLPP>(wrap_copy))},
      {PfaSetbuf, PLM_CALL_FLP, as_method(static_cast<PfaLocFn_FLP>(wrap_setbuf))},
      {PfaGetFilePosition, PLM_CALL_FLP, as_method(static_cast<PfaLocFn_FLP>(wrap_get_position))},
      {PfaSetFilePosition, PLM_CALL_FLP, as_method(static_cast<PfaLocFn_FLP>(wrap_set_position))},
      {PfaRewindFile, PLM_CALL_FL, as_method(static_cast<PfaLocFn_FL>(wrap_rewind))},
      {PfaUnwindFile, PLM_CALL_FL, as_method(static_cast<PfaLocFn_FL>(wrap_unwind))},
      {PfaFseek, PLM_CALL_FLPIII, as_method(static_cast<PfaLocFn_FLPIII>(wrap_fseek))},
  };
  // A failed registration clears installed but the loop goes on, so the other rows stay
  // registered; 1 comes back only when all fifteen succeed.
  int installed = 1;
  for (const WrapMethod& m : methods) {
    if (!pfa_loc_method_register(type, m.method, m.code, m.function)) installed = 0;
  }
  return installed;
}

}  // namespace vek
