/* The floor of a run: read() every listing in 256 KiB blocks and count the
 * carriage returns with memchr. Nothing that tallies listings can do less.
 *
 *   zel_read_floor FILE...
 */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    static char block[256 * 1024];
    long long returns = 0;
    for (int i = 1; i < argc; ++i) {
        int fd = open(argv[i], O_RDONLY);
        if (fd < 0) {
            perror(argv[i]);
            return 1;
        }
        ssize_t got;
        while ((got = read(fd, block, sizeof block)) > 0) {
            const char* at = block;
            const char* end = block + got;
            while ((at = memchr(at, '\r', (size_t)(end - at))) != NULL) {
                ++returns;
                ++at;
            }
        }
        close(fd);
    }
    printf("%lld\n", returns);
    return 0;
}
