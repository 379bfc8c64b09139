// The script launcher on Windows: the program runs on a new console of its
// own that has no window. What it prints to standard output and standard
// error comes through a pipe, which a thread of the session drains into a
// buffer; keys are written into the console's input buffer as key events,
// so they reach that console alone, whatever window has the focus.
#include "script_launcher.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

struct ScriptSession {
  PROCESS_INFORMATION process = {};
  HANDLE output = nullptr;     // read end of the program's standard output
  HANDLE readable = nullptr;   // manual-reset event: output waiting, or closed
  HANDLE reader = nullptr;     // the thread that drains `output`
  CRITICAL_SECTION lock;       // guards pending and closed
  std::string pending;
  bool closed = false;
  bool ended = false;
  int exitStatus = -1;
};

namespace {

std::string reason(DWORD error) {
  char text[512];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                           sizeof text, nullptr);
  std::string message(text, n);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.' ||
                              message.back() == ' '))
    message.pop_back();
  return message.empty() ? "error " + std::to_string(error) : message;
}


DWORD WINAPI drainOutput(void* argument) {
  ScriptSession* session = static_cast<ScriptSession*>(argument);
  char buffer[4096];
  DWORD n;
  // Ends when every holder of the pipe's write end, the program last, has
  // closed it.
  while (ReadFile(session->output, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    EnterCriticalSection(&session->lock);
    session->pending.append(buffer, n);
    SetEvent(session->readable);
    LeaveCriticalSection(&session->lock);
  }
  EnterCriticalSection(&session->lock);
  session->closed = true;
  SetEvent(session->readable);
  LeaveCriticalSection(&session->lock);
  return 0;
}

// Starts `program` on a new console without a window, with the given
// standard input and output. It inherits these two handles and no other
// handle of this process, whatever else is inheritable here.
BOOL startProgram(const std::string& program, HANDLE input, HANDLE output, PROCESS_INFORMATION* process) {
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return FALSE;
  HANDLE inherited[2] = {input, output};
  BOOL started = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                           sizeof inherited, nullptr, nullptr);
  if (started) {
    STARTUPINFOEXA startup = {};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input;
    startup.StartupInfo.hStdOutput = output;
    startup.StartupInfo.hStdError = output;
    startup.lpAttributeList = attributes;
    std::string commandLine = "\"" + program + "\"";
    started = CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                             CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                             &startup.StartupInfo, process);
  }
  DWORD error = GetLastError();
  DeleteProcThreadAttributeList(attributes);
  SetLastError(error);
  return started;
}

// Runs `work` attached to the program's console. This process has no
// console of its own to lose (meldpanel is a windowed program), and its
// standard handles are no console handles, so they stay as they are.
template <typename Work>
bool withProgramConsole(const ScriptSession* session, Work work, std::string* error) {
  FreeConsole();
  DWORD lastError = 0;
  // Right after the start the console may not be there yet.
  for (int attempt = 0; attempt < 250; ++attempt) {
    if (AttachConsole(session->process.dwProcessId)) {
      bool ok = work(error);
      FreeConsole();
      return ok;
    }
    lastError = GetLastError();
    if (WaitForSingleObject(session->process.hProcess, 20) != WAIT_TIMEOUT) break;
  }
  *error = "cannot type into the program's console: " + reason(lastError);
  return false;
}

// A key press and its release, as the console would record them for `key`.
void keyEvents(char key, INPUT_RECORD events[2]) {
  SHORT scan = VkKeyScanA(key);
  WORD virtualKey = key == '\r' ? WORD(VK_RETURN) : WORD(scan == -1 ? 0 : scan & 0xff);
  for (int i = 0; i < 2; ++i) {
    events[i] = INPUT_RECORD{};
    events[i].EventType = KEY_EVENT;
    KEY_EVENT_RECORD& k = events[i].Event.KeyEvent;
    k.bKeyDown = i == 0;
    k.wRepeatCount = 1;
    k.wVirtualKeyCode = virtualKey;
    k.wVirtualScanCode = WORD(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
    k.uChar.AsciiChar = key;
  }
}

}  // namespace

ScriptSession* startScript(const std::string& scriptPath, const std::string& programFolder, std::string* error) {
  ScriptCommand command;
  std::string program;
  if (!readScript(scriptPath, programFolder, &command, &program, error)) return nullptr;

  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  HANDLE input = CreateFileA(command.inputFile.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inheritable, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (input == INVALID_HANDLE_VALUE) {
    *error = "cannot open " + command.inputFile + " for " + command.program + ": " + reason(GetLastError());
    return nullptr;
  }
  // A device name (CON, NUL, COM1) opens too, but is no file of names.
  if (GetFileType(input) != FILE_TYPE_DISK) {
    *error = "cannot open " + command.inputFile + " for " + command.program + ": it is not a regular file";
    CloseHandle(input);
    return nullptr;
  }
  HANDLE outputRead = nullptr, outputWrite = nullptr;
  if (!CreatePipe(&outputRead, &outputWrite, &inheritable, 0)) {
    *error = "cannot start " + program + ": " + reason(GetLastError());
    CloseHandle(input);
    return nullptr;
  }
  SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);

  ScriptSession* session = new ScriptSession;
  BOOL started = startProgram(program, input, outputWrite, &session->process);
  DWORD startError = GetLastError();
  CloseHandle(input);
  CloseHandle(outputWrite);  // the program holds the only write end now
  if (!started) {
    *error = "cannot start " + program + ": " + reason(startError);
    CloseHandle(outputRead);
    delete session;
    return nullptr;
  }

  InitializeCriticalSection(&session->lock);
  session->output = outputRead;
  session->readable = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  session->reader = session->readable ? CreateThread(nullptr, 0, drainOutput, session, 0, nullptr) : nullptr;
  if (!session->reader) {
    *error = "cannot start " + program + ": " + reason(GetLastError());
    endScriptSession(session);
    return nullptr;
  }
  return session;
}

bool typeIntoConsole(ScriptSession* session, const std::string& keys, std::string* error) {
  int status;
  if (programEnded(session, &status)) {
    *error = "cannot type into the program's console: the program has ended";
    return false;
  }
  return withProgramConsole(
      session,
      [&](std::string* why) {
        HANDLE in = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
        if (in == INVALID_HANDLE_VALUE) {
          *why = "cannot type into the program's console: " + reason(GetLastError());
          return false;
        }
        for (char key : keys) {
          INPUT_RECORD events[2];
          keyEvents(key, events);
          DWORD written = 0;
          if (!WriteConsoleInputA(in, events, 2, &written) || written != 2) {
            *why = "cannot type into the program's console: " + reason(GetLastError());
            CloseHandle(in);
            return false;
          }
        }
        CloseHandle(in);
        return true;
      },
      error);
}

intptr_t consoleWaitHandle(const ScriptSession* session) { return reinterpret_cast<intptr_t>(session->readable); }

long readConsoleOutput(ScriptSession* session, char* buffer, size_t size) {
  EnterCriticalSection(&session->lock);
  long n = 0;
  if (!session->pending.empty()) {
    size_t count = session->pending.size() < size ? session->pending.size() : size;
    std::memcpy(buffer, session->pending.data(), count);
    session->pending.erase(0, count);
    n = long(count);
  } else if (session->closed) {
    n = -1;
  }
  // Stays signalled while there is something to read or to learn.
  if (session->pending.empty() && !session->closed) ResetEvent(session->readable);
  LeaveCriticalSection(&session->lock);
  return n;
}

bool programEnded(ScriptSession* session, int* exitStatus) {
  if (!session->ended) {
    if (WaitForSingleObject(session->process.hProcess, 0) != WAIT_OBJECT_0) return false;
    DWORD code;
    session->ended = true;
    session->exitStatus = GetExitCodeProcess(session->process.hProcess, &code) ? int(code) : -1;
  }
  *exitStatus = session->exitStatus;
  return true;
}

void endScriptSession(ScriptSession* session) {
  int status;
  if (!programEnded(session, &status)) {
    TerminateProcess(session->process.hProcess, 1);
    WaitForSingleObject(session->process.hProcess, INFINITE);
  }
  if (session->reader) {
    // The pipe reports its end once the program is gone; a child of the
    // program that still holds it must not keep this waiting.
    if (WaitForSingleObject(session->reader, 1000) == WAIT_TIMEOUT) {
      CancelSynchronousIo(session->reader);
      WaitForSingleObject(session->reader, INFINITE);
    }
    CloseHandle(session->reader);
  }
  if (session->readable) CloseHandle(session->readable);
  CloseHandle(session->output);
  CloseHandle(session->process.hThread);
  CloseHandle(session->process.hProcess);
  DeleteCriticalSection(&session->lock);
  delete session;
}
