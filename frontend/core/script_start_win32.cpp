// The script's start on Windows: the program runs on a new console of its own
// that has no window. What it prints to standard output and standard
// error comes through a pipe, which a thread of the session drains into a
// buffer; keys are written into the console's input buffer as key events,
// so they reach that console alone, whatever window has the focus. Typing
// and ending a session never make the caller (the window's thread) wait:
// what waits runs on threads of the session.
#include "script_start.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "script_file.h"
#include "system_error.h"
#include "wide_text_win32.h"

namespace {

// What the session and its threads share; the last of them to let go frees
// it.
struct SessionState {
  PROCESS_INFORMATION process = {};
  HANDLE output = nullptr;     // read end of the program's standard output
  HANDLE readable = nullptr;   // manual-reset event: output waiting, or closed
  HANDLE reader = nullptr;     // the thread that drains `output`
  CRITICAL_SECTION lock;       // guards pending, closed, keysToType and typing
  std::string pending;
  bool closed = false;
  std::string keysToType;      // keys the typing thread has still to type
  bool typing = false;         // the typing thread runs
  // The session's, and the typing thread's while it runs.
  LONG references = 1;
};

// A process has one console at most: one thread at a time attaches to a
// program's console to type into it.
SRWLOCK g_consoleAttachment = SRWLOCK_INIT;

DWORD WINAPI drainOutput(void* argument) {
  SessionState* session = static_cast<SessionState*>(argument);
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
    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input;
    startup.StartupInfo.hStdOutput = output;
    startup.StartupInfo.hStdError = output;
    startup.lpAttributeList = attributes;
    // The program's path in wide characters: its folder may be named in
    // any language, whatever the ANSI code page.
    const std::wstring path = toWide(program);
    std::wstring commandLine = L"\"" + path + L"\"";
    started = CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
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
bool withProgramConsole(const SessionState* session, Work work, std::string* error) {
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
  *error = "cannot type into the program's console: " + systemErrorText(lastError, kUtf8CodePage);
  return false;
}

// A key press and its release, as the console would record them for `key`.
void keyEvents(char key, INPUT_RECORD events[2]) {
  SHORT scan = VkKeyScanW(wchar_t(static_cast<unsigned char>(key)));
  WORD virtualKey = key == '\r' ? WORD(VK_RETURN) : WORD(scan == -1 ? 0 : scan & 0xff);
  for (int i = 0; i < 2; ++i) {
    events[i] = INPUT_RECORD{};
    events[i].EventType = KEY_EVENT;
    KEY_EVENT_RECORD& k = events[i].Event.KeyEvent;
    k.bKeyDown = i == 0;
    k.wRepeatCount = 1;
    k.wVirtualKeyCode = virtualKey;
    k.wVirtualScanCode = WORD(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    k.uChar.UnicodeChar = wchar_t(static_cast<unsigned char>(key));
  }
}

// Lets go of the caller's or a thread's hold on the session; the last frees
// it.
void release(SessionState* session) {
  if (InterlockedDecrement(&session->references) > 0) return;
  if (session->readable) CloseHandle(session->readable);
  CloseHandle(session->output);
  CloseHandle(session->process.hThread);
  CloseHandle(session->process.hProcess);
  DeleteCriticalSection(&session->lock);
  delete session;
}

// Shows a line of meldpanel's own in the console's output, as the program's
// output comes: a failure to type, found on the typing thread.
void addToOutput(SessionState* session, const std::string& note) {
  EnterCriticalSection(&session->lock);
  session->pending += "\r\n[" + note + "]\r\n";
  SetEvent(session->readable);
  LeaveCriticalSection(&session->lock);
}

// Writes `keys` into the console's input; the caller is attached to it.
bool writeKeys(const std::string& keys, std::string* error) {
  HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) {
    *error = "cannot type into the program's console: " + systemErrorText(GetLastError(), kUtf8CodePage);
    return false;
  }
  for (char key : keys) {
    INPUT_RECORD events[2];
    keyEvents(key, events);
    DWORD written = 0;
    if (!WriteConsoleInputW(in, events, 2, &written) || written != 2) {
      *error = "cannot type into the program's console: " + systemErrorText(GetLastError(), kUtf8CodePage);
      CloseHandle(in);
      return false;
    }
  }
  CloseHandle(in);
  return true;
}

// The typing thread: types the keys given so far, and those given while it
// typed, then ends.
DWORD WINAPI typeQueuedKeys(void* argument) {
  SessionState* session = static_cast<SessionState*>(argument);
  for (;;) {
    EnterCriticalSection(&session->lock);
    std::string keys;
    keys.swap(session->keysToType);
    if (keys.empty()) session->typing = false;
    LeaveCriticalSection(&session->lock);
    if (keys.empty()) break;
    std::string error;
    AcquireSRWLockExclusive(&g_consoleAttachment);
    const bool typed = withProgramConsole(session, [&](std::string* why) { return writeKeys(keys, why); }, &error);
    ReleaseSRWLockExclusive(&g_consoleAttachment);
    if (!typed) addToOutput(session, error);
  }
  release(session);
  return 0;
}

// The end of a session, once its program is told to end: waits for it and
// for the thread that drains its output.
DWORD WINAPI finishSession(void* argument) {
  SessionState* session = static_cast<SessionState*>(argument);
  WaitForSingleObject(session->process.hProcess, INFINITE);
  if (session->reader) {
    // The pipe reports its end once the program is gone; a child of the
    // program that still holds it must not keep this waiting.
    if (WaitForSingleObject(session->reader, 1000) == WAIT_TIMEOUT) {
      CancelSynchronousIo(session->reader);
      WaitForSingleObject(session->reader, INFINITE);
    }
    CloseHandle(session->reader);
  }
  release(session);
  return 0;
}

// Opens the script's input file and checks that it holds what meldpanel
// wrote.
bool inputHolds(const ScriptCommand& command, const std::string& expectedInput, std::string* error) {
  HANDLE file = CreateFileW(toWide(command.inputFile).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = "cannot open " + command.inputFile + " for " + command.program + ": " + systemErrorText(GetLastError(), kUtf8CodePage);
    return false;
  }
  // A device name (CON, NUL, COM1) opens too, but is no file of names.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    *error = "cannot open " + command.inputFile + " for " + command.program + ": it is not a regular file";
    CloseHandle(file);
    return false;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  FILE* stream = fd >= 0 ? _fdopen(fd, "rb") : nullptr;
  if (!stream) {
    *error = "cannot open " + command.inputFile + " for " + command.program;
    if (fd >= 0)
      _close(fd);  // closes the handle too
    else
      CloseHandle(file);
    return false;
  }
  const bool holds = holdsExactly(stream, command.inputFile, expectedInput, error);
  std::fclose(stream);
  return holds;
}

// The read end of an anonymous pipe that holds `bytes` and then ends, for
// the program to inherit as its standard input: a channel of the program's
// own, which no file at the name, and no writer of that file, can change.
// Null with the reason.
HANDLE pipedInput(const std::string& bytes, std::string* error) {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  // Room for all of it, so that writing it does not wait for the reader.
  if (!CreatePipe(&read, &write, &inheritable, DWORD(bytes.size() + 1))) {
    *error = systemErrorText(GetLastError(), kUtf8CodePage);
    return nullptr;
  }
  SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0);
  DWORD written = 0;
  const bool whole = bytes.empty() || (WriteFile(write, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                                       written == bytes.size());
  if (!whole) *error = systemErrorText(GetLastError(), kUtf8CodePage);
  CloseHandle(write);
  if (whole) return read;
  CloseHandle(read);
  return nullptr;
}

class ProcessSession : public ConsoleSession {
 public:
  explicit ProcessSession(SessionState* state) : state_(state) {}

  ~ProcessSession() override {
    // Ending the program is at once; waiting for its end and for the
    // session's threads is a thread's of its own.
    int status;
    if (!ended(&status)) TerminateProcess(state_->process.hProcess, 1);
    HANDLE finisher = CreateThread(nullptr, 0, finishSession, state_, 0, nullptr);
    if (finisher)
      CloseHandle(finisher);
    else
      finishSession(state_);
  }

  bool typeKeys(const std::string& keys, std::string* error) override {
    int status;
    if (ended(&status)) {
      *error = "cannot type into the program's console: the program has ended";
      return false;
    }
    // Right after the start the console may not be there yet: a thread of
    // the session types the keys, in order, once it is.
    EnterCriticalSection(&state_->lock);
    state_->keysToType += keys;
    const bool startTyping = !state_->typing;
    if (startTyping) {
      state_->typing = true;
      InterlockedIncrement(&state_->references);
    }
    LeaveCriticalSection(&state_->lock);
    if (!startTyping) return true;
    HANDLE typist = CreateThread(nullptr, 0, typeQueuedKeys, state_, 0, nullptr);
    if (!typist) {
      *error = "cannot type into the program's console: " + systemErrorText(GetLastError(), kUtf8CodePage);
      EnterCriticalSection(&state_->lock);
      state_->keysToType.clear();
      state_->typing = false;
      LeaveCriticalSection(&state_->lock);
      release(state_);
      return false;
    }
    CloseHandle(typist);
    return true;
  }

  intptr_t waitHandle() const override { return reinterpret_cast<intptr_t>(state_->readable); }

  long readOutput(char* buffer, size_t size) override {
    EnterCriticalSection(&state_->lock);
    long n = 0;
    if (!state_->pending.empty()) {
      size_t count = state_->pending.size() < size ? state_->pending.size() : size;
      std::memcpy(buffer, state_->pending.data(), count);
      state_->pending.erase(0, count);
      n = long(count);
    } else if (state_->closed) {
      n = -1;
    }
    // Stays signalled while there is something to read or to learn.
    if (state_->pending.empty() && !state_->closed) ResetEvent(state_->readable);
    LeaveCriticalSection(&state_->lock);
    return n;
  }

  bool ended(int* exitStatus) override {
    if (!ended_) {
      if (WaitForSingleObject(state_->process.hProcess, 0) != WAIT_OBJECT_0) return false;
      DWORD code;
      ended_ = true;
      exitStatus_ = GetExitCodeProcess(state_->process.hProcess, &code) ? int(code) : -1;
    }
    *exitStatus = exitStatus_;
    return true;
  }

 private:
  SessionState* state_;
  bool ended_ = false;
  int exitStatus_ = -1;
};

}  // namespace

bool checkScript(const std::string& scriptPath, const std::string& programFolder, const std::string& expectedInput,
                 CheckedScript* checked, std::string* error) {
  ScriptCommand command;
  if (!readScript(scriptPath, programFolder, &command, &checked->programPath, error) ||
      !inputHolds(command, expectedInput, error))
    return false;
  checked->program = command.program;
  checked->inputFile = command.inputFile;
  checked->input = expectedInput;
  return true;
}

std::unique_ptr<ConsoleSession> startCheckedScript(const CheckedScript& script, std::string* error) {
  std::string why;
  HANDLE input = pipedInput(script.input, &why);
  if (!input) {
    *error = "cannot hand " + script.inputFile + " to " + script.program + ": " + why;
    return nullptr;
  }
  const std::string& program = script.programPath;
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  HANDLE outputRead = nullptr, outputWrite = nullptr;
  if (!CreatePipe(&outputRead, &outputWrite, &inheritable, 0)) {
    *error = "cannot start " + program + ": " + systemErrorText(GetLastError(), kUtf8CodePage);
    CloseHandle(input);
    return nullptr;
  }
  SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);

  auto* state = new SessionState;
  BOOL started = startProgram(program, input, outputWrite, &state->process);
  DWORD startError = GetLastError();
  CloseHandle(input);
  CloseHandle(outputWrite);  // the program holds the only write end now
  if (!started) {
    *error = "cannot start " + program + ": " + systemErrorText(startError, kUtf8CodePage);
    CloseHandle(outputRead);
    delete state;
    return nullptr;
  }

  InitializeCriticalSection(&state->lock);
  state->output = outputRead;
  state->readable = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  auto session = std::make_unique<ProcessSession>(state);
  state->reader = state->readable ? CreateThread(nullptr, 0, drainOutput, state, 0, nullptr) : nullptr;
  if (!state->reader) {
    *error = "cannot start " + program + ": " + systemErrorText(GetLastError(), kUtf8CodePage);
    return nullptr;  // the session's end terminates the program
  }
  return session;
}
