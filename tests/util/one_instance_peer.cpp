// A second copy of a program for the single-instance tests: its application
// title comes first on the command line, then "message" (say that the first
// copy runs), "quiet" or "keep" (its OnShowMessage keeps it running). It
// prints whether the main form would be shown and why the check could not
// be made. Exit code 3: it found the first copy, or could not tell, and
// ended; 0: it runs.
#include <cstdio>
#include <string>

#include "platform/gui/application.h"
#include "platform/rtl/text.h"
#include "util/components/one_instance.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  Application->SetTitle(Utf8ToAnsi(argv[1]));
  auto* guard = new TUtlOneInstance(Application);
  const std::string mode = argv[2];
  guard->SetShowMessage(mode == "message" || mode == "keep");
  if (mode == "keep") guard->OnShowMessage = [](TObject*, bool& terminate) { terminate = false; };
  // As a stored form does: the check runs when the component is loaded.
  guard->BeginLoading();
  guard->EndLoading();
  std::printf("ShowMainForm=%d CheckError=%s\n", Application->ShowMainForm(), AnsiToUtf8(guard->CheckError()).c_str());
  Application->ProcessMessages();  // a requested end arrives as a message
  return Application->Terminated() ? 3 : 0;
}
