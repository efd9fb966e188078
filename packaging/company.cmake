# Who makes the Debian package, and under which terms. The one file a company edits before it builds
# (scripts/package) and hands out the package: its binary package, its source package and the
# program's metainfo all take these.

# The Maintainer of the package: a name and an address that receives mail.
set(DYX_PACKAGE_MAINTAINER "DYX Attendance maintainers <dyx-attendance@ferrolake.cn>")
# The copyright line of the program: years and holder.
set(DYX_PACKAGE_COPYRIGHT "2026 Ferrolake")
# The licence, as an SPDX expression or LicenseRef-<name> for one of the company's own, and its text.
set(DYX_PACKAGE_LICENSE "LicenseRef-proprietary")
set(DYX_PACKAGE_LICENSE_TEXT "For use by the employees of the company that runs the attendance service.")
