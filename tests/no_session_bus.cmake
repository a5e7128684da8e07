# Read by ctest before it runs any test: every test sees a session bus that
# is not there, so that a run on a desktop pops up no notification and asks
# the user's own services for nothing. A test that needs a bus brings its own
# and passes its address to the programs it starts.
set(ENV{DBUS_SESSION_BUS_ADDRESS} "unix:path=/nonexistent/planora-tests-have-no-session-bus")
