// The generic modal message dialogs (one OK button, OK and Cancel, yes and no) and the
// button actions that end them.
#include <cstdarg>
#include <cstdio>

#include "app/menus/app_init.h"
#include "app/util/apputil.h"
#include "runtime/text/wide.h"
#include "toolkit/api/app_api.h"

namespace {

// Characters shown of a dialog's text and title; longer ones are cut for display.
constexpr int kTextShown = 255;
constexpr int kTitleShown = 80;

// The generic keys of the tellings, in YrlTellKind's order.
constexpr const char* kTellKeys[] = {"YRLFORM ERROR %0s", "YRLFORM WARN %0s", "YRLFORM INFO %0s",
                                     "YRLFORM PROMPT %0s"};

// The texts of YrlTold, in its order: a message each, with its kind.
struct ToldText {
  YrlTellKind kind;
  const char* text;
};
constexpr ToldText kToldTexts[][2] = {
    {{YRL_TELL_ERROR, "No entity selected."}},
    {{YRL_TELL_ERROR, "Revolve Axis and section profile entities must be from the same view."}},
    {{YRL_TELL_WARN, "Selection aborted by user selecting another menu button"}},
    {{YRL_TELL_INFO, "Found an EXISTING SURFACE / DEFAULT DATUM PLANE to be used as the sketch plane.."}},
    {{YRL_TELL_INFO, "Could not find an EXISTING SURFACE to be used as the sketch plane.."},
     {YRL_TELL_INFO, "A DATUM PLANE will be created as the sketch plane."}},
};

static_assert(sizeof kToldTexts / sizeof kToldTexts[0] == static_cast<int>(YrlTold::sketch_plane_not_found) + 1,
              "a text for each YrlTold");

void tell_values(YrlTellKind kind, const char* format, va_list values) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, values);
  VynMessageDisplay(YrlMsgFile, kTellKeys[kind], text);
}

// The failure texts of one dialog's set-up steps.
struct DialogStepTexts {
  const char* create;
  const char* first_button;
  const char* second_button;
  const char* label;
  const char* title;
};

constexpr DialogStepTexts kMessageTexts = {
    "Error occurs in dialog create", "Error occurs in push button activate",
    "Error occurs in push button activate", "Error occurs in label text set",
    "Error occurs in title set"};
constexpr DialogStepTexts kOkCancelTexts = {
    "Error occurs in push button create", "Error occurs in OK push button activate",
    "Error occurs in CANCEL push button activate", "Error occurs in setting LABEL text",
    "Error occurs in setting TITLE text"};

// Reports a failed set-up step, takes the half-built dialog down and hands the step's
// status back.
int step_failed(const char* dialog, bool created, const char* text, int status) {
  YrlErrorTell("%s", text);
  if (created) VynUIDialogDestroy(dialog);
  return status;
}

// One modal dialog of layout `dialog` showing text under title, with the push button
// "OK" ending it with 0 and, when `cancel` is given, that button ending it with 1.
// Writes the exit status; the last host call's status, or the first failing one.
int run_message_dialog(const char* dialog, const char* title, const char* text,
                       const char* default_title, const char* cancel,
                       const DialogStepTexts& texts, int* exit_status) {
  if (!text) return VYN_TK_BAD_INPUTS;
  VynWchar wide_text[kTextShown + 1];
  VynWchar wide_title[kTitleShown + 1];
  vek::strtows_bounded(wide_text, kTextShown + 1, text);
  vek::strtows_bounded(wide_title, kTitleShown + 1, title ? title : default_title);

  int status = VynUIDialogCreate(dialog, dialog);
  if (status != VYN_TK_NO_ERROR) return step_failed(dialog, false, texts.create, status);
  status = VynUIPushbuttonActivateActionSet(dialog, "OK", YrlErrorOKAction, nullptr);
  if (status != VYN_TK_NO_ERROR) return step_failed(dialog, true, texts.first_button, status);
  if (cancel) {
    status = VynUIPushbuttonActivateActionSet(dialog, cancel, YrlConfirmOKAction, nullptr);
    if (status != VYN_TK_NO_ERROR) return step_failed(dialog, true, texts.second_button, status);
  }
  status = VynUILabelTextSet(dialog, "label1", wide_text);
  if (status != VYN_TK_NO_ERROR) return step_failed(dialog, true, texts.label, status);
  status = VynUIDialogTitleSet(dialog, wide_title);
  if (status != VYN_TK_NO_ERROR) return step_failed(dialog, true, texts.title, status);

  // A dialog the host would not show is told: its question would go unasked without a word.
  // Once shown and closed, the user's answer stands, whether or not the host takes the
  // dialog down: taken for a failure, an OK would be dropped without a word.
  int activate_status = YrlDialogActivate(dialog, exit_status);
  VynUIDialogDestroy(dialog);
  return activate_status;
}

}  // namespace

int YrlDialogSetupFailed(const char* dialog, const char* component, int status, bool created) {
  VynMessageDisplay(YrlMsgFile, "YRL_DIALOG_ERROR", component);
  if (created) VynUIDialogDestroy(dialog);
  return status;
}

int YrlDialogExit(const char* dialog, int exit_status) {
  int status = VynUIDialogExit(dialog, exit_status);
  if (status != VYN_TK_NO_ERROR)
    YrlErrorTell("The dialog %s could not be closed (status %d); close it again.", dialog ? dialog : "", status);
  return status;
}

int YrlDialogActivate(const char* dialog, int* exit_status) {
  int status = VynUIDialogActivate(dialog, exit_status);
  if (status != VYN_TK_NO_ERROR) VynMessageDisplay(YrlMsgFile, "YRL_DIALOG_ERROR", dialog);
  return status;
}

void YrlTell(YrlTellKind kind, const char* format, ...) {
  va_list values;
  va_start(values, format);
  tell_values(kind, format, values);
  va_end(values);
}

void YrlErrorTell(const char* format, ...) {
  va_list values;
  va_start(values, format);
  tell_values(YRL_TELL_ERROR, format, values);
  va_end(values);
}

void YrlToldTell(YrlTold told) {
  for (const ToldText& t : kToldTexts[static_cast<int>(told)])
    if (t.text) YrlTell(t.kind, "%s", t.text);
}

int YrlComponentSwitch(VynError (*switch_call)(const char*, const char*), const char* dialog, const char* component,
                       const char* state) {
  int status = switch_call(dialog, component);
  if (status != VYN_TK_NO_ERROR) {
    YrlErrorTell("The %s of the dialog %s could not be made %s (status %d).", component ? component : "",
                 dialog ? dialog : "", state ? state : "", status);
  }
  return status;
}

int YrlCheckbuttonStateRead(const char* dialog, const char* component, int* state) {
  int read = 0;
  int status = VynUICheckbuttonGetState(dialog, component, &read);
  if (status != VYN_TK_NO_ERROR) {
    YrlErrorTell("The state of %s in the dialog %s could not be read (status %d); it was not taken.",
                 component ? component : "", dialog ? dialog : "", status);
  } else if (state != nullptr) {
    *state = read;
  }
  return status;
}

void YrlErrorOKAction(char* dialog, char*, void*) { YrlDialogExit(dialog, 0); }
void YrlConfirmOKAction(char* dialog, char*, void*) { YrlDialogExit(dialog, 1); }
void YrlConfirmCancelAction(char* dialog, char*, void*) { YrlDialogExit(dialog, 0); }
void YrlAboutCloseAction(char* dialog, char*, void*) { YrlDialogExit(dialog, -1); }

int ErrorDialog(const char* title, const char* text) {
  int exit_status = 0;
  return run_message_dialog("error", title, text, "Message", nullptr, kMessageTexts, &exit_status);
}

int ConfirmDialog(const char* title, const char* text) {
  int exit_status = 0;
  return run_message_dialog("confirm", title, text, "Message", nullptr, kMessageTexts, &exit_status);
}

int MessageDialog(const char* title, const char* text) {
  int exit_status = 0;
  return run_message_dialog("message", title, text, "Message", nullptr, kMessageTexts, &exit_status);
}

int OkCancelDialog(const char* title, const char* text, int* ok) {
  if (ok) *ok = 0;
  int exit_status = -1;
  int status = run_message_dialog("okcancel", title, text, "Confirm?", "Cancel", kOkCancelTexts,
                                  &exit_status);
  if (ok && status == VYN_TK_NO_ERROR && exit_status == 0) *ok = 1;
  return status;
}

int YrlConfirmDlg(const char* key) {
  static const char dialog[] = "yrlconfirmdlg";
  if (!key) return 0;
  // The key itself stands in for a text the message file lacks.
  VynWchar text[VYN_PATH_SIZE];
  vek::strtows_bounded(text, VYN_PATH_SIZE, key);
  VynMessageToBuffer(text, YrlMsgFile, key);

  // A question that could not be asked is answered no, and the user is told: the command
  // asked about is not done.
  int status = VynUIDialogCreate(dialog, dialog);
  if (status != VYN_TK_NO_ERROR) {
    YrlDialogSetupFailed(dialog, dialog, status, false);
    return 0;
  }
  const char* step = "yes_btn";
  status = VynUIPushbuttonActivateActionSet(dialog, step, YrlConfirmOKAction, nullptr);
  if (status == VYN_TK_NO_ERROR) status = VynUIPushbuttonActivateActionSet(dialog, step = "no_btn", YrlConfirmCancelAction, nullptr);
  if (status == VYN_TK_NO_ERROR) status = VynUIDialogDefaultbuttonSet(dialog, "no_btn");
  if (status == VYN_TK_NO_ERROR) status = VynUILabelTextSet(dialog, step = "msg_label", text);
  int exit_status = 0;
  if (status == VYN_TK_NO_ERROR) status = VynUIDialogActivate(dialog, &exit_status), step = dialog;
  if (status != VYN_TK_NO_ERROR) {
    YrlDialogSetupFailed(dialog, step, status, true);
    return 0;
  }
  VynUIDialogDestroy(dialog);
  return exit_status == 1 ? 1 : 0;
}
