#!/usr/bin/env python3
"""HTTPS servers on 127.0.0.1 for the HTTPS test, one thread per certificate:

    https_server.py DIR PORT:CERT:KEY:LOG [...]

Each serves the files of DIR with its certificate and writes the first line of every request
it receives to its LOG, so that the test can tell that a refused server was sent nothing.
Runs until it is killed (the test stops it).
"""
import functools
import http.server
import ssl
import sys
import threading


def serve(folder, port, cert, key, log):
    class Handler(http.server.SimpleHTTPRequestHandler):
        def log_request(self, code='-', size='-'):
            with open(log, 'a') as f:
                f.write(self.requestline + '\n')

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', int(port)),
                                             functools.partial(Handler, directory=folder))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    server.serve_forever()


def main():
    folder = sys.argv[1]
    threads = []
    for listener in sys.argv[2:]:
        port, cert, key, log = listener.split(':')
        open(log, 'w').close()
        threads.append(threading.Thread(target=serve, args=(folder, port, cert, key, log), daemon=True))
        threads[-1].start()
    for t in threads:
        t.join()


if __name__ == '__main__':
    main()
