; True for a number without a fraction.
to lib.integer.p :value
if not numberp :value [output "false]
output :value = int :value
end

bury "lib.integer.p
