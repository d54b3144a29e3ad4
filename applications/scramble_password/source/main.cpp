// station_scramble_password: prints the scrambled form of the password read
// from its standard input, the form in which the station's configuration
// files keep passwords ("password" of config_mqtt_client.json, "p12Password"
// of the services' files), so that a station can be prepared from files.
//
//   station_scramble_password < password-file
//   printf '%s' "$PASSWORD" | station_scramble_password
//   station_scramble_password            (asks for it on the terminal, without echo)
//
// The password is the whole input but one line end that closes it; it is
// never taken from the command line, where any user of the machine could
// read it. The scrambling uses this machine's station key (the setting
// "passwordScramblerKey" of the station's communication settings), so the
// text serves stations that share it. Status 0 with the text and a line
// end on standard output; 1 for an empty password or a failure; 2 on a
// wrong command line.
#include <comm/d_password_crypto.h>

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

const char c_usage[] = "usage: station_scramble_password < password-file\n"
                       "Prints the scrambled form of the password read from standard input.\n";

//! The whole of standard input; on a terminal, one line typed without echo after a prompt.
bool readPassword(std::string *password)
{
    const bool terminal = ::isatty(STDIN_FILENO);
    termios saved {};
    if (terminal) {
        std::fputs("Password: ", stderr);
        std::fflush(stderr);
        if (::tcgetattr(STDIN_FILENO, &saved) == 0) {
            termios quiet = saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
    }
    bool ok = true;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (count == 0)
            break;
        password->append(buffer, size_t(count));
        if (terminal && password->find('\n') != std::string::npos)
            break;
    }
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputc('\n', stderr);
        password->erase(std::min(password->find('\n'), password->size()));
    }
    std::memset(buffer, 0, sizeof buffer);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments == QStringList { QStringLiteral("--help") }) {
        std::fputs(c_usage, stdout);
        return 0;
    }
    if (!arguments.isEmpty()) {
        std::fputs("station_scramble_password: the password is read from standard input, never from the command line\n",
            stderr);
        std::fputs(c_usage, stderr);
        return 2;
    }

    std::string input;
    if (!readPassword(&input)) {
        std::fprintf(stderr, "station_scramble_password: standard input cannot be read: %s\n", std::strerror(errno));
        return 1;
    }
    // One line end closes the password, as a file or an echo ends it.
    if (!input.empty() && input.back() == '\n')
        input.pop_back();
    if (!input.empty() && input.back() == '\r')
        input.pop_back();
    const QString password = QString::fromUtf8(input.data(), int(input.size()));
    std::fill(input.begin(), input.end(), '\0');
    if (password.isEmpty()) {
        std::fputs("station_scramble_password: the password is empty; no password is kept as an empty text\n", stderr);
        return 1;
    }

    const QByteArray scrambled = DPasswordCrypto::encrypt(password).toUtf8();
    if (scrambled.isEmpty()) {
        std::fputs("station_scramble_password: the password could not be scrambled\n", stderr);
        return 1;
    }
    std::fwrite(scrambled.constData(), 1, size_t(scrambled.size()), stdout);
    std::fputc('\n', stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
