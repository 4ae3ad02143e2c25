"""Mail servers that break the rules, for the SMTP client's tests.

Prints the port on the first line of stdout once it listens, then serves until
it is terminated; each connection gets the behaviour the option names.
"""
import argparse
import asyncio
import signal
import ssl

GREETING = b"220 quillon-test.localdomain ESMTP\r\n"
# A TLS alert record (fatal, protocol version): what some servers that expect
# TLS at once send to a client that begins without a handshake.
TLS_ALERT = b"\x15\x03\x01\x00\x02\x02\x46"


def parse_arguments():
    parser = argparse.ArgumentParser()
    mode = parser.add_mutually_exclusive_group(required=True)
    mode.add_argument("--flood", action="store_true",
                      help="answer EHLO with continuation lines that never end")
    mode.add_argument("--drip", action="store_true",
                      help="send the greeting one byte every 300 ms, never ending it")
    mode.add_argument("--control-chars", action="store_true",
                      help="refuse at the greeting with escape sequences, BEL and NUL "
                           "in a long text")
    mode.add_argument("--tls-alert", action="store_true",
                      help="send a TLS record instead of a greeting")
    mode.add_argument("--tls-at-once", nargs=2, metavar=("CERT", "KEY"),
                      help="wait for a TLS handshake and never greet")
    return parser.parse_args()


async def read_line(reader):
    line = await reader.readline()
    if not line:
        raise ConnectionError("the client went")
    return line


async def flood(reader, writer):
    writer.write(GREETING)
    await read_line(reader)
    line = b"250-" + b"X" * 70 + b"\r\n"
    while True:
        writer.write(line * 100)
        await writer.drain()


async def drip(reader, writer):
    text = b"220 " + b"slow" * 10000
    for byte in text:
        writer.write(bytes([byte]))
        await writer.drain()
        await asyncio.sleep(0.3)


async def control_chars(reader, writer):
    writer.write(b"554 \x1b[31mGo\x07 away\x00\x1b]0;owned\x07 now\x7f\x9b2J "
                 + b"x" * 1000 + b"\r\n")
    await writer.drain()
    while True:
        if (await read_line(reader)).upper().startswith(b"QUIT"):
            writer.write(b"221 Bye\r\n")
            await writer.drain()
            return


async def tls_alert(reader, writer):
    writer.write(TLS_ALERT)
    await writer.drain()
    await reader.read()


async def serve(handler, reader, writer):
    try:
        await handler(reader, writer)
    except (ConnectionError, ssl.SSLError, asyncio.IncompleteReadError):
        pass
    finally:
        writer.close()


def main():
    options = parse_arguments()
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    context = None
    if options.tls_at_once:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*options.tls_at_once)

        async def handler(reader, writer):
            # After the handshake it would greet; a client that waits for a
            # greeting first never gets there.
            writer.write(GREETING)
            await reader.read()
    elif options.flood:
        handler = flood
    elif options.drip:
        handler = drip
    elif options.control_chars:
        handler = control_chars
    else:
        handler = tls_alert

    async def connected(reader, writer):
        await serve(handler, reader, writer)

    server = loop.run_until_complete(
        asyncio.start_server(connected, "127.0.0.1", 0, ssl=context))
    print(server.sockets[0].getsockname()[1], flush=True)
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    loop.run_forever()


main()
