#!/bin/sh
# Adds the system PATH entry of Tallyroot's folder to a built installer: msi-add-path-entry.sh
# MSIBUILD PACKAGE.msi. wixl does not take an Environment element, so the Environment table and
# the two actions that write and remove its entries are added to the package with msibuild.
# The entry's name says: = set on install, - removed on uninstall, * the system's variable, not
# the user's; its value [~];[INSTALLDIR] keeps what is there and appends the program's folder.
set -e
msibuild=$1
package=$2
"$msibuild" "$package" \
  -q 'CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)' \
  -q "INSERT INTO \`Environment\` (\`Environment\`, \`Name\`, \`Value\`, \`Component_\`) VALUES ('PathEntry', '=-*PATH', '[~];[INSTALLDIR]', 'Program')" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('RemoveEnvironmentStrings', 3300)" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('WriteEnvironmentStrings', 5200)"
